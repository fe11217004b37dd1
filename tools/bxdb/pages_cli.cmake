# bxdb pages: a scripted document composed into pages four lines high (an
# orphan moved on, a line feed, a form feed, a break at a space before a
# slash that does not fit, text after the last paragraph end, footer
# numbers from 5 with none on the title page), the worked example of bxdb
# write on one page, and the errors (margins that leave no text area, a bad
# script, no script).
#   cmake -DBXDB=... -DFIXTURES=tests/fixtures/output -DWORK=dir -P pages_cli.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_pages expect_code expect_out)
  execute_process(COMMAND ${BXDB} pages ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "bxdb pages ${ARGN}: exit ${code}, expected ${expect_code}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" STREQUAL "${expect_out}")
    message(FATAL_ERROR "bxdb pages ${ARGN}:\n${out}${err}expected:\n${expect_out}")
  endif()
endfunction()

run_pages(0 "page 1
line 1440 1800 \"1.|A first entry that is long enough to wrap onto a second line of\"
line 1680 2520 \"the page.\"
line 1920 1800 \"2.|Short.\"
page 2
line 1440 1800 \"3.|Third entry with a line\"
line 1680 2520 \"break in it.\"
line 1920 1800 \"4.|Before the form feed.\"
number 10320 14880 \"6\"
page 3
line 1440 1800 \"After the form feed, a word that/wraps at its slash:\"
line 1680 2520 \"abcdefghijklmnopqrst/uvwxyz.\"
line 1920 1800 \"2 tail without a paragraph end\"
number 10320 14880 \"7\"
pages: 3
" ${FIXTURES}/pages.script)

run_pages(0 "page 1
line 1440 1800 \"Smith, J. A title. 1999.\"
line 1680 1800 \"Jones, A. 2 Café {x}\"
pages: 1
" ${FIXTURES}/example.script)

file(WRITE ${WORK}/margins.script "page left=6120 right=6120\ntext x\\r\n")
run_pages(2 "error: The margins (left 6120, right 6120, top 1440, bottom 1440 twips) leave no room for text on the Letter paper (12240 x 15840 twips). Make the margins smaller in the page layout.\n" ${WORK}/margins.script)
file(WRITE ${WORK}/bad.script "text a\nfont 12\n")
run_pages(2 "error: line 2: font needs SIZE STYLE FACE\n" ${WORK}/bad.script)
run_pages(2 "error: cannot read ${WORK}/missing.script\n" ${WORK}/missing.script)
run_pages(2 "usage: bxdb pages SCRIPT\n")
message(STATUS "bxdb pages behaves")
