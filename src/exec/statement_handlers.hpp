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
bool exit_for(Interpreter&);
bool gosub(Interpreter&);
bool return_from_gosub(Interpreter&);
bool select_case(Interpreter&);
bool case_items(Interpreter&);
bool end_select(Interpreter&);
bool end_of_code(Interpreter&);
bool no_operation(Interpreter&);

// Subroutine bodies.
bool end_of_body(Interpreter&);
bool return_from_body(Interpreter&);
bool function_result(Interpreter&);

// Output and the end of the program.
bool print_line(Interpreter&);
bool write_unbuffered(Interpreter&);
bool end_program(Interpreter&);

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
