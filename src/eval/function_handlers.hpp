// The handlers behind the function table, grouped by family in their own files.
#pragma once

#include "exec/interpreter.hpp"

namespace basalt {

// Strings and text conversion.
void fn_str_to_num(Interpreter&, EvalStacks&);
// Registered as function number 1 with a single expression argument; like every handler here it
// reads its own arguments after the function number and pushes one result.
void fn_num_to_str(Interpreter&, EvalStacks&);
void fn_length(Interpreter&, EvalStacks&);
void fn_left_str(Interpreter&, EvalStacks&);
void fn_right_str(Interpreter&, EvalStacks&);
// Takes three expression arguments, evaluated in order by the handler itself, so the code stream
// is left just past the third one.
void fn_mid_str(Interpreter&, EvalStacks&);
void fn_char_of(Interpreter&, EvalStacks&);
void fn_code_of(Interpreter&, EvalStacks&);
void fn_upper_str(Interpreter&, EvalStacks&);
void fn_lower_str(Interpreter&, EvalStacks&);
void fn_trim_left(Interpreter&, EvalStacks&);
void fn_trim_right(Interpreter&, EvalStacks&);
// Takes three expression arguments (function number 19); FindStrLast, number 103, has the same
// layout.
void fn_find_str(Interpreter&, EvalStacks&);
void fn_find_str_last(Interpreter&, EvalStacks&);
void fn_repeat_char(Interpreter&, EvalStacks&);
void fn_spaces(Interpreter&, EvalStacks&);
void fn_hex_str(Interpreter&, EvalStacks&);
void fn_delete_str(Interpreter&, EvalStacks&);
void fn_insert_str(Interpreter&, EvalStacks&);
void fn_overwrite_str(Interpreter&, EvalStacks&);
void fn_bin_str(Interpreter&, EvalStacks&);
void fn_convert_base(Interpreter&, EvalStacks&);
void fn_field_of(Interpreter&, EvalStacks&);
void fn_count_of(Interpreter&, EvalStacks&);
void fn_replace_all(Interpreter&, EvalStacks&);
void fn_format_num(Interpreter&, EvalStacks&);
void fn_reverse(Interpreter&, EvalStacks&);
// Its layout is an expression followed by a list: a separator byte, then expression items until
// the byte 11, which the handler must consume in full.
void fn_format_str(Interpreter&, EvalStacks&);

// Numbers and the random generator.
void fn_abs(Interpreter&, EvalStacks&);
void fn_cos(Interpreter&, EvalStacks&);
void fn_sin(Interpreter&, EvalStacks&);
void fn_tan(Interpreter&, EvalStacks&);
void fn_arc_tan(Interpreter&, EvalStacks&);
void fn_sqrt(Interpreter&, EvalStacks&);
void fn_exp(Interpreter&, EvalStacks&);
void fn_ln(Interpreter&, EvalStacks&);
// Serves both IntPart (32) and Fix (71); it truncates toward zero, so -2.7 gives -2.
void fn_int_part(Interpreter&, EvalStacks&);
// Its argument is optional: the first byte read is 11 when none follows, so the handler has to
// read that byte before anything else.
void fn_random(Interpreter&, EvalStacks&);
void fn_sign(Interpreter&, EvalStacks&);
void fn_round_half_up(Interpreter&, EvalStacks&);
void fn_frac_part(Interpreter&, EvalStacks&);
void fn_arc_sin(Interpreter&, EvalStacks&);
void fn_arc_cos(Interpreter&, EvalStacks&);
void fn_rgb(Interpreter&, EvalStacks&);
void fn_ceiling(Interpreter&, EvalStacks&);
void fn_floor(Interpreter&, EvalStacks&);

// The process environment, the clock and standard input.
void fn_arg_count(Interpreter&, EvalStacks&);
void fn_arg_str(Interpreter&, EvalStacks&);
void fn_timer(Interpreter&, EvalStacks&);
void fn_date_str(Interpreter&, EvalStacks&);
void fn_time_str(Interpreter&, EvalStacks&);
void fn_result_pair2(Interpreter&, EvalStacks&);
void fn_result_pair3(Interpreter&, EvalStacks&);
void fn_env_str(Interpreter&, EvalStacks&);
void fn_start_process(Interpreter&, EvalStacks&);
void fn_input_line(Interpreter&, EvalStacks&);
void fn_read_std_in(Interpreter&, EvalStacks&);
void fn_is_console_program(Interpreter&, EvalStacks&);
void fn_console_columns(Interpreter&, EvalStacks&);
void fn_console_rows(Interpreter&, EvalStacks&);

// Files and directories.
void fn_file_exists(Interpreter&, EvalStacks&);
void fn_dir_exists(Interpreter&, EvalStacks&);
void fn_current_dir(Interpreter&, EvalStacks&);
void fn_find_first_name(Interpreter&, EvalStacks&);
void fn_find_next_name(Interpreter&, EvalStacks&);
void fn_found_name(Interpreter&, EvalStacks&);
void fn_found_time(Interpreter&, EvalStacks&);
void fn_found_size(Interpreter&, EvalStacks&);
void fn_found_attr(Interpreter&, EvalStacks&);
void fn_found_short_name(Interpreter&, EvalStacks&);
void fn_found_date(Interpreter&, EvalStacks&);
void fn_found_dos_time(Interpreter&, EvalStacks&);

// Memory, DATA and introspection.
void fn_read_data(Interpreter&, EvalStacks&);
// All three arguments are evaluated before one of the last two is chosen, so the effects of both
// choices always happen.
void fn_choose(Interpreter&, EvalStacks&);
void fn_chunk_position(Interpreter&, EvalStacks&);
void fn_chunk_count(Interpreter&, EvalStacks&);
// Its argument is a raw signed 16-bit index in the code, not an expression.
void fn_fixed_length(Interpreter&, EvalStacks&);
// Its argument is a raw variable reference: a form byte, an index and a kind, followed by
// subscripts for array elements.
void fn_var_address(Interpreter&, EvalStacks&);
void fn_peek_string(Interpreter&, EvalStacks&);
void fn_number_of(Interpreter&, EvalStacks&);
// Its argument is a raw variant reference, and for some forms nothing at all is pushed.
void fn_variant_type(Interpreter&, EvalStacks&);
// Takes two addresses and a byte count, and pushes -1 when the blocks match and 0 when they
// differ.
void fn_mem_compare(Interpreter&, EvalStacks&);

// Dialogs.
void fn_message_box(Interpreter&, EvalStacks&);
// Takes four expression arguments, one more than MessageBox.
void fn_message_dialog(Interpreter&, EvalStacks&);

// Processor I/O ports.
void fn_port_in_word(Interpreter&, EvalStacks&);
void fn_port_in_byte(Interpreter&, EvalStacks&);


}
