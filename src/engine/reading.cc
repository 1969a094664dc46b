#include "engine/reading.h"

#include <cerrno>
#include <cstring>

#include "messages/exit_status.h"
#include "stream/system.h"
#include "translate/channels.h"
#include "translate/translate.h"

namespace kaz {

namespace {

// A UTF-8 byte-order mark, which some editors put at the start of a file.
constexpr unsigned char BYTE_ORDER_MARK[] = {0xef, 0xbb, 0xbf};

// One word into the sum: multiplied, rotated and multiplied, so that every
// bit of it reaches every bit of the sum.
inline std::uint64_t mix(std::uint64_t value, std::uint64_t word) {
    value ^= word * 0xc2b2ae3d27d4eb4full;
    value = (value << 31) | (value >> 33);
    return value * 0x9e3779b97f4a7c15ull;
}

int add_to_sum(void* state, const unsigned char* bytes, std::size_t size) {
    auto& reading = *static_cast<reading_sum*>(state);
    add_to_content_sum(*reading.sum, bytes, size);
    *reading.bytes += size;
    return 0;
}

int copy_to_spool(void* state, const unsigned char* bytes, std::size_t size) {
    auto& copy = *static_cast<spool*>(state);
    if (copy.descriptor < 0) {
        copy.descriptor = make_scratch_file();
        if (copy.descriptor < 0) copy.error = errno;
    }
    if (copy.error == 0) copy.error = write_to_descriptor(copy.descriptor, bytes, size);
    copy.size += size;
    return copy.error;
}

void fail_run(job_run& run) { run.status = STATUS_FAILURE; }

// The translation's rules on kazpdf's page: tab stops counted by
// characters, and every form of the paper a form of its own.
translation_rules page_rules() { return translation_rules{&FORTRAN_CONTROL, column_rule::characters}; }

channel_rules page_channels(const job_settings& settings) {
    channel_rules rules = settings.forms.channels;
    rules.columns = column_rule::characters;
    rules.form_feed_at_each_form = true;
    return rules;
}

// Says what the translation could not do with a record.
struct notice_place {
    const message_context* messages;
    control_kind control;
};
void warn_notice(void* state, std::uint64_t record, unsigned code, const char* what) {
    auto& place = *static_cast<notice_place*>(state);
    std::string text = describe_notice(place.control, code, what);
    tell(*place.messages, severity::warning, text.c_str(), record);
}

// Translates an input's records by the job's rules, saying what cannot be
// done when told to.
translation translate_input(job_run& run, record_reader reader, std::uint64_t limit, bool tell_notices) {
    const job_settings& settings = run.job->settings;
    std::int32_t count = settings.forms.record_size;
    if (!needs_channels(settings.forms.channels)) {
        return translate_records(reader, run.buffer, count, run.out, limit, page_rules());
    }
    notice_place place{&run.messages, settings.forms.channels.control};
    control_notices notices{tell_notices ? warn_notice : nullptr, &place};
    return translate_channel_records(reader, run.buffer, count, run.out, page_channels(settings), notices, limit);
}

// A pass over an input that has no carriage control: its bytes go to the
// printer as they are.  Counted in bytes, not records.
translation pass_printer_bytes(job_run& run) {
    translation done{read_result::end, 0};
    while (std::size_t size = input_available(run.in)) {
        write_output(run.out, run.in.next, size);
        run.in.next += size;
        done.records += size;
    }
    if (input_error(run.in) != 0) done.ended = read_result::read_error;
    return done;
}

// Says how the translation of an input ended, when not at its end; an
// input that could not be read is left out.  Returns false when the run
// cannot go on (memory).
bool report_translation(job_run& run, listing_input& input, const translation& done) {
    const record_buffer& buffer = run.buffer;
    switch (done.ended) {
        case read_result::end:
        case read_result::record:
            return true;
        case read_result::malformed:
            say(run.messages, std::string(buffer.diagnostic, buffer.diagnostic_size).c_str(), done.records + 1);
            break;
        case read_result::read_error:
            if (run.spool_source && run.copy.error == 0) {
                input.failed = true;
                return true;
            }
            if (run.copy.error != 0) {
                std::string what = "cannot keep a copy of it to read it twice in " + scratch_folder();
                report_system_error(run.messages, what.c_str(), run.copy.error);
            } else if (input_error(run.in) != 0) {
                report_system_error(run.messages, "read error", input_error(run.in));
            }
            say(run.messages, "left out of the PDF");
            input.failed = true;
            break;
        case read_result::out_of_memory:
            report_out_of_memory(run.messages);
            fail_run(run);
            return false;
    }
    fail_run(run);
    return true;
}

// Starts reading an input for a reading: in place, from its start, or its
// copy in the spool; the second reading reads no more than the first did.
// A first reading that will be followed by a second keeps a copy of an
// input that cannot be read twice; a file read in place is summed each
// time.  A byte-order mark at the start of text lines is passed over.
record_reader start_input_pass(job_run& run, listing_input& input, bool again, bool keep_copy) {
    input_form form = run.job->settings.forms.form;
    record_reader reader;
    if (!input.read_in_place && again) {
        move_to(run.copy.descriptor, static_cast<long long>(input.copy_start));
        // The copy holds the bytes as they were read: no text mode again.
        input_mode mode{form == input_form::text_lines, true};
        start_input(run.in, run.copy.descriptor, mode, &run.out, input.bytes);
        run.buffer.input = &run.in;
        run.buffer.framing = descriptor_framing{run.job->settings.forms.blocks, false, false, 0};
        reader = reader_for(form);
    } else {
        if (again) move_to(input.descriptor, input.start);
        // A stream that maps line ends (Windows' text mode) counts what it
        // delivers, not what it reads, so there the count of records alone
        // stops the second reading where the first stopped.
#ifdef _WIN32
        bool counted_exactly = read_in_binary(form);
#else
        bool counted_exactly = true;
#endif
        reading_extras extras{again && counted_exactly ? input.bytes : NO_INPUT_LIMIT, input_copy{nullptr, nullptr},
                              run.job->settings.forms.blocks};
        int reading = again ? 1 : 0;
        if (input.read_in_place) {
            input.sums[reading] = content_sum{};
            input.summed[reading] = 0;
            run.summing = reading_sum{&input.sums[reading], &input.summed[reading]};
            extras.copy = input_copy{add_to_sum, &run.summing};
        } else if (keep_copy) {
            input.copy_start = run.copy.size;
            extras.copy = input_copy{copy_to_spool, &run.copy};
        }
        reader = start_reading(run.buffer, run.in, form, input.descriptor, &run.out, extras);
        if (!again) run.in.waiter = run.waiter;
    }
    if (form == input_form::text_lines && input_available(run.in) >= sizeof BYTE_ORDER_MARK &&
        std::memcmp(run.in.next, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0) {
        run.in.next += sizeof BYTE_ORDER_MARK;
        if (!again) note(run.messages, "a UTF-8 byte-order mark at its start is passed over");
    }
    return reader;
}

// A reading of bytes already translated (a job cut from a spool): they go
// to the receiver as they are, the second reading no more of them than the
// first read.
void read_translated(job_run& run, listing_input& input, const reading_receiver& receiver, bool again) {
    receiver.start_file(receiver.state);
    unsigned long long left = again ? input.bytes : NO_INPUT_LIMIT;
    unsigned long long bytes = 0;
    if (!move_to(input.descriptor, 0)) left = 0;
    while (left > 0) {
        unsigned wanted = left < INPUT_BLOCK_SIZE ? static_cast<unsigned>(left) : INPUT_BLOCK_SIZE;
        auto got = kaz_read(input.descriptor, run.in.block, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            report_system_error(run.messages, "read error", errno);
            input.failed = !again;
            fail_run(run);
            break;
        }
        if (got == 0) break;
        bytes += static_cast<unsigned long long>(got);
        left -= static_cast<unsigned long long>(got);
        if (receiver.sink.take(receiver.sink.state, run.in.block, static_cast<std::size_t>(got)) != 0) break;
    }
    receiver.end_file(receiver.state);
    if (!again) input.bytes = bytes;
}

}  // namespace

void add_to_content_sum(content_sum& sum, const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    // The bytes that make the word carried whole.
    for (; i < size && sum.carried != 0; ++i) {
        sum.carry |= std::uint64_t{bytes[i]} << (8 * sum.carried);
        if (++sum.carried == 8) {
            sum.value = mix(sum.value, sum.carry);
            sum.carry = 0;
            sum.carried = 0;
        }
    }
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        for (unsigned k = 0; k < 8; ++k) word |= std::uint64_t{bytes[i + k]} << (8 * k);
        sum.value = mix(sum.value, word);
    }
    for (; i < size; ++i) sum.carry |= std::uint64_t{bytes[i]} << (8 * sum.carried++);
}

std::uint64_t content_sum_value(const content_sum& sum) {
    return sum.carried != 0 ? mix(sum.value, sum.carry ^ sum.carried) : sum.value;
}

int open_inputs(job_run& run) {
    if (run.job->translated_input >= 0) {
        listing_input input;
        input.shown = run.job->settings.title;
        input.descriptor = run.job->translated_input;
        input.read_in_place = true;
        run.inputs.push_back(input);
        return STATUS_SUCCESS;
    }
    std::vector<std::string> names = run.job->inputs;
    if (names.empty()) names.push_back("-");
    for (const std::string& name : names) {
        listing_input input;
        bool standard = name == "-";
        input.shown = standard ? "standard input" : name;
        if (standard) {
            input.descriptor = STANDARD_INPUT;
        } else {
            input.descriptor = open_to_read(name.c_str());
            input.opened = input.descriptor >= 0;
            if (input.descriptor < 0) {
                message_context named = run.messages;
                named.input = name.c_str();
                say(named, std::strerror(errno));
                fail_run(run);
            }
        }
        run.inputs.push_back(input);
    }
    // Never over an input: the same file by any path, link or redirection.
    file_identity output = run.target.path.empty() ? identity_of_descriptor(STANDARD_OUTPUT) : run.target.identity;
    for (listing_input& input : run.inputs) {
        if (input.descriptor < 0) continue;
        if (same_identity(identity_of_descriptor(input.descriptor), output)) {
            if (run.target.path.empty()) {
                say_formatted(run.messages, "standard output is the input %s: will not write the PDF over it",
                              input.shown.c_str());
            } else {
                say_formatted(run.messages, "%s: is the input %s: will not write the PDF over it",
                              run.target.shown.c_str(), input.shown.c_str());
            }
            return STATUS_USAGE;
        }
        input.read_in_place = is_regular_file(input.descriptor);
        input.start = input.read_in_place ? position_of(input.descriptor) : 0;
        if (input.start < 0) input.read_in_place = false;
    }
    if (names.size() == 1 && names[0] == "-" && kaz_isatty(STANDARD_INPUT)) {
#ifdef _WIN32
        note(run.messages, "reading the listing from the terminal; end it with Ctrl-Z, then Enter");
#else
        note(run.messages, "reading the listing from the terminal; end it with Ctrl-D");
#endif
    }
    return STATUS_SUCCESS;
}

void close_inputs(job_run& run) {
    for (listing_input& input : run.inputs) {
        if (input.opened) kaz_close(input.descriptor);
        input.opened = false;
    }
    if (run.copy.descriptor >= 0) kaz_close(run.copy.descriptor);
    run.copy.descriptor = -1;
}

bool any_input_read(const job_run& run) {
    for (const listing_input& input : run.inputs) {
        if (input.descriptor >= 0 && !input.failed) return true;
    }
    return false;
}

bool begins_as_pdf(const listing_input& input) {
    if (!input.read_in_place) return false;
    unsigned char head[5];
    auto got = kaz_read(input.descriptor, head, sizeof head);
    move_to(input.descriptor, input.start);
    return got > 0 && look_at_first_block(head, static_cast<std::size_t>(got)).is_pdf;
}

bool read_first(job_run& run, const reading_receiver& receiver, bool read_again) {
    use_output_sink(run.out, receiver.sink);
    const job_settings& settings = run.job->settings;
    bool went_on = true;
    for (listing_input& input : run.inputs) {
        if (input.descriptor < 0) continue;
        run.messages.input = input.shown.c_str();
        if (run.job->translated_input >= 0) {
            read_translated(run, input, receiver, false);
            continue;
        }
        receiver.start_file(receiver.state);
        if (input.read_in_place) input.stamp = stamp_of(input.descriptor);
        record_reader reader = start_input_pass(run, input, false, read_again);
        // The first block, before a record of it is read.
        if (input_available(run.in) != 0) {
            input.first = look_at_first_block(run.in.next, static_cast<std::size_t>(run.in.end - run.in.next));
        }
        if (input.first.is_pdf) {
            say(run.messages, "is a PDF, not a listing");
            fail_run(run);
            went_on = false;
            break;
        }
        translation done = settings.printer_bytes ? pass_printer_bytes(run)
                                                  : translate_input(run, reader, NO_RECORD_LIMIT, true);
        flush_output(run.out);
        receiver.end_file(receiver.state);
        if (output_failure(run.out) != 0) break;
        input.bytes = input_bytes_read(run.in);
        input.records = done.records;
        if (!report_translation(run, input, done)) {
            went_on = false;
            break;
        }
        if (const char* cut = input_cut_short(run.in)) {
            say(run.messages, cut);
            fail_run(run);
        }
        if (done.ended == read_result::end && input.bytes == 0 && !run.spool_source) {
            warn(run.messages, "the input is empty");
        }
        char hint[200];
        if (settings.forms.form == input_form::text_lines && !settings.printer_bytes &&
            text_lines_hint(input.first, input.bytes, hint, sizeof hint) != nullptr) {
            warn(run.messages, hint);
        }
        if (settings.forms.channels.page == code_page::none) {
            const char* ebcdic = ebcdic_hint(input.first, settings.forms.form == input_form::record_descriptors);
            if (ebcdic != nullptr) warn(run.messages, ebcdic);
        }
    }
    run.messages.input = run.job->messages.input;
    return went_on;
}

void read_again(job_run& run, const reading_receiver& receiver) {
    use_output_sink(run.out, receiver.sink);
    for (listing_input& input : run.inputs) {
        if (input.descriptor < 0 || input.failed) continue;
        run.messages.input = input.shown.c_str();
        if (run.job->translated_input >= 0) {
            read_translated(run, input, receiver, true);
            continue;
        }
        receiver.start_file(receiver.state);
        record_reader reader = start_input_pass(run, input, true, false);
        translation done = run.job->settings.printer_bytes ? pass_printer_bytes(run)
                                                           : translate_input(run, reader, input.records, false);
        flush_output(run.out);
        receiver.end_file(receiver.state);
        if (output_failure(run.out) != 0) break;
        // The second reading gives what the first gave, unless the file
        // changed in between: fewer records, another size or time, or other
        // bytes where both readings read the same number.
        if (done.records < input.records && done.ended == read_result::read_error && input_error(run.in) != 0) {
            report_system_error(run.messages, "read error", input_error(run.in));
            fail_run(run);
            continue;
        }
        bool same = done.records == input.records;
        if (input.read_in_place) {
            file_stamp now = stamp_of(input.descriptor);
            same = same && same_stamp(now, input.stamp) &&
                   (input.summed[1] != input.summed[0] ||
                    content_sum_value(input.sums[1]) == content_sum_value(input.sums[0]));
        }
        if (!same) {
            say(run.messages, run.target.replaces ? "changed between the two readings of it: no PDF is written"
                                                  : "changed between the two readings of it: the PDF may hold some "
                                                    "of each");
            run.changed = true;
            fail_run(run);
        }
    }
    run.messages.input = run.job->messages.input;
}

}  // namespace kaz
