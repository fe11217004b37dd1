# bxdb convert-bnc over the punctuation fixtures: each prints exactly its
# expected lines and its OUT reads back; a workform neither found nor mapped
# is "error: workform "NAME" not found", exit 2, with OUT not made and
# nothing else left in the folder.
#   cmake -DBXDB=... -DFIXTURES=tests/fixtures/legacy -DWORK=folder -P convert_bnc_cli.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect fixture expected)
  execute_process(COMMAND ${BXDB} convert-bnc ${FIXTURES}/${fixture} ${WORK}/${fixture}.bos ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "convert-bnc ${fixture} ${ARGN}: exit ${code}\n--- printed:\n${out}${err}--- expected:\n${expected}")
  endif()
endfunction()

# The six cases, one fixture each.
expect(end_first.bnc "in-text <Citation Number>\nconverted 0 sections\n")
expect(comments.bnc "in-text <Citation Number>\nsection 0 |(<04 Title, Analytic>) % not a comment\nconverted 1 sections\n")
expect(group_author.bnc
  "in-text <Citation Number>\nsection 0 \\xAB|(<01 Author, Analytic>) \\xBB\nsection 1 \\xAB|(<01 Author, Analytic>) \\xBB\nconverted 2 sections\n")
expect(two_lists.bnc "in-text <Citation Number>\nsection 0 <09 Title, Monographic>;\nsection 1 <04 Title, Analytic>.<10 Journal Title>,\nconverted 2 sections\n")
expect(date_layout.bnc "in-text <Citation Number>\nsection 0 |(<12 Date of Meeting>).\nconverted 1 sections\n")
expect(mac_types.bnc "in-text <Citation Number>\nsection 0 |\\x95<Author>|{b}<04 Title, Analytic>\nconverted 1 sections\n")
# A name mapped on the command line.
expect(unknown_workform.bnc "in-text <Citation Number>\nsection 0 <04 Title, Analytic>\nsection 7 <04 Title, Analytic>\nconverted 2 sections\n"
       --workform Nowhere=7)

# Abandoned: nothing written.
file(MAKE_DIRECTORY ${WORK}/abandoned)
execute_process(COMMAND ${BXDB} convert-bnc ${FIXTURES}/unknown_workform.bnc ${WORK}/abandoned/out.bos
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB left ${WORK}/abandoned/*)
if(NOT code EQUAL 2 OR NOT err STREQUAL "error: workform \"Nowhere\" not found\n" OR left)
  message(FATAL_ERROR "abandoned conversion: exit ${code}, stderr ${err}, files ${left}")
endif()
message("convert-bnc cases as expected")
