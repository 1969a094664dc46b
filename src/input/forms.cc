// The three forms of input and their readers.
#include "input/record_reader.h"
#include "stream/input.h"

namespace kaz {

record_reader reader_for(input_form form) {
    switch (form) {
        case input_form::fixed_length: return read_fixed_record;
        case input_form::length_framed: return read_variable_record;
        case input_form::record_descriptors: return read_descriptor_record;
        case input_form::text_lines: break;
    }
    return read_text_record;
}

bool read_in_binary(input_form form) {
    // Length-framed records are binary however the runtime writes them: a
    // length of 26 or 13 10 in a frame is data, not the end of a text file
    // or a line end.  Text lines and fixed-length records keep the
    // platform's text mode, as they always have.
    return form == input_form::length_framed || form == input_form::record_descriptors;
}

record_reader start_reading(record_buffer& buffer, input_stream& in, input_form form, int descriptor,
                            output_stream* output, reading_extras extras) {
    input_mode mode{form == input_form::text_lines, read_in_binary(form)};
    start_input(in, descriptor, mode, output, extras.limit, extras.copy);
    buffer.input = &in;
    buffer.framing = descriptor_framing{extras.blocks, false, false, 0};
    return reader_for(form);
}

}  // namespace kaz
