// The three forms of input and their readers.
#include "input/record_reader.h"
#include "stream/input.h"

namespace kaz {

record_reader reader_for(input_form form) {
    switch (form) {
        case input_form::fixed_length: return read_fixed_record;
        case input_form::length_framed: return read_variable_record;
        case input_form::text_lines: break;
    }
    return read_text_record;
}

record_reader start_reading(input_form form, int descriptor) {
    start_input(descriptor, form == input_form::text_lines);
    return reader_for(form);
}

}  // namespace kaz
