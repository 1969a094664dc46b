# kazpdf's rooms: the model of the line printer and the page geometry; the
# PDF writer; and the program.  Included by src/CMakeLists.txt where zlib
# is found.

# The line printer, measured and put together a sheet at a time, and the
# geometry of the pages.
add_library(kaz_pdf_model STATIC pdf/geometry.cc pdf/measure.cc pdf/sheet.cc)
target_link_libraries(kaz_pdf_model PUBLIC kaz_layout)

# The type embedded in archival PDFs, compiled in.
include(${PROJECT_SOURCE_DIR}/cmake/embed-fonts.cmake)

# The PDF writer: objects, streams, encoders, fonts, the painter and its
# layers, the document and its parts.
add_library(kaz_pdf_writer STATIC pdf/md5.cc pdf/objects.cc pdf/encoding.cc pdf/deflate_stream.cc pdf/fonts.cc
            pdf/standard_fonts.cc pdf/truetype.cc pdf/embedded_font.cc ${KAZ_FONT_SOURCE} pdf/painter.cc
            pdf/text_layer.cc pdf/fold_marks.cc pdf/document.cc pdf/information.cc pdf/stationery.cc
            pdf/tractor_holes.cc pdf/srgb_profile.cc pdf/archival.cc)
target_link_libraries(kaz_pdf_writer PUBLIC kaz_pdf_model kaz_stream ZLIB::ZLIB)

# kazpdf: its command line, files, hints and run.
add_library(kaz_kazpdf STATIC kazpdf/options.cc kazpdf/files.cc kazpdf/hints.cc kazpdf/run.cc)
target_link_libraries(kaz_kazpdf PUBLIC kaz_pdf_writer kaz_translate kaz_options kaz_version)
add_executable(kazpdf kazpdf/main.cc)
target_link_libraries(kazpdf PRIVATE kaz_kazpdf)
set_target_properties(kazpdf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
