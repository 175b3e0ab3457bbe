// The handlers behind the statement tables, each family in its own file.
#pragma once

#include "exec/interpreter.hpp"

namespace basalt {

// Opcode 0: reads the sub-opcode and dispatches the statement group.
bool statement_group(Interpreter&);

// Assignments and declarations.
bool assign_global(Interpreter&);
bool assign_local(Interpreter&);
bool declare(Interpreter&);

// Control flow.
bool conditional_jump(Interpreter&);
bool go_to(Interpreter&);
bool for_loop(Interpreter&);
bool next_loop(Interpreter&);
// Steps the innermost FOR loop: adds the step to its variable and tells whether
// the loop runs again; a loop that ends drops its record.
bool step_loop(RuntimeState&);
// The same, quicker for a whole step on an Integer or Long variable.
bool step_whole_loop(RuntimeState&);
bool exit_for(Interpreter&);
bool gosub(Interpreter&);
bool return_from_gosub(Interpreter&);
bool select_case(Interpreter&);
bool case_items(Interpreter&);
bool end_select(Interpreter&);
bool end_of_code(Interpreter&);
bool no_operation(Interpreter&);
// A known statement this runtime does not carry out: stops with an error.
bool statement_not_available(Interpreter&);

// Subroutine bodies.
bool end_of_body(Interpreter&);
bool return_from_body(Interpreter&);
bool function_result(Interpreter&);

// Output and the end of the program.
bool print_line(Interpreter&);
bool write_unbuffered(Interpreter&);
bool end_program(Interpreter&);

// Files and directories.
bool change_directory(Interpreter&);
bool change_drive(Interpreter&);
bool make_directory(Interpreter&);
bool remove_directory(Interpreter&);
bool delete_file(Interpreter&);
bool rename_file(Interpreter&);

// Processes, the command line and the environment.
bool pause_statement(Interpreter&);
bool run_and_wait(Interpreter&);
bool run_and_go_on(Interpreter&);
bool set_command_line_item(Interpreter&);
bool set_environment_variable(Interpreter&);

// Raw memory and embedded blocks.
bool copy_memory(Interpreter&);
bool fill_memory(Interpreter&);
bool write_block(Interpreter&);

// Printer text output.
bool print_to_printer(Interpreter&);
bool end_printing(Interpreter&);

// Values that built-in functions read back.
bool randomize(Interpreter&);
bool result_pair2(Interpreter&);
bool result_pair3(Interpreter&);
bool restore_data(Interpreter&);
bool set_decimal_separator(Interpreter&);

// Sorting a stretch of an array.
bool sort_array(Interpreter&);

// Dialogs.
bool show_message_statement(Interpreter&);
bool message_box_statement(Interpreter&);
bool message_dialog_statement(Interpreter&);

// Sound and the PC speaker's ports.
bool play_wav_file(Interpreter&);
bool play_wav_resource(Interpreter&);
bool sound_tone(Interpreter&);
bool port_out_word(Interpreter&);
bool port_out_byte(Interpreter&);

}
