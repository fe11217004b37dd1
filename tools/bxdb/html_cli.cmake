# bxdb html2text: every page of tests/fixtures/html prints exactly its .txt
# (and its .decoded.txt with --charset none, decoded as a download without
# a charset), the escapes and style marks of a written page, and the exit
# codes (1: the page cannot be read, 2: usage).
#   cmake -DBXDB=... -DFIXTURES=tests/fixtures/html -DWORK=folder -P html_cli.cmake
function(run expect_code expect_out)
  execute_process(COMMAND ${BXDB} html2text ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "bxdb html2text ${ARGN}: exit code ${code}, expected ${expect_code}\n${out}${err}")
  endif()
  if(NOT out STREQUAL "${expect_out}")
    message(FATAL_ERROR "bxdb html2text ${ARGN} printed:\n${out}${err}expected:\n${expect_out}")
  endif()
endfunction()

file(GLOB pages ${FIXTURES}/*.html)
list(LENGTH pages count)
if(count LESS 6)
  message(FATAL_ERROR "only ${count} pages in ${FIXTURES}")
endif()
foreach(page ${pages})
  string(REGEX REPLACE "\\.html$" "" stem ${page})
  file(READ ${stem}.txt expected)
  run(0 "${expected}" ${page})
  if(EXISTS ${stem}.decoded.txt)
    file(READ ${stem}.decoded.txt expected)
    run(0 "${expected}" ${page} --charset none)
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Escapes in the title and the text, style marks across a line end, a byte
# above 0x7E, and the page decoded from ISO-8859-1.
string(ASCII 233 e_acute)
file(WRITE ${WORK}/marks.html "<TITLE>A {b}\\</TITLE>x\\y<B>b<BR>b<I>bi</B>i</I>&#233;${e_acute}<PRE>p</PRE>")
run(0 "title: A \\{b\\}\\\\\n|x\\\\y{b}b\n|b{bi}bi{i}i{}\\xE9\\xE9{m}p\nend: complete\n" ${WORK}/marks.html)
run(0 "title: A \\{b\\}\\\\\n|x\\\\y{b}b\n|b{bi}bi{i}i{}\\xE9\\xE9{m}p\nend: complete\n"
  ${WORK}/marks.html --charset iso-8859-1)
run(0 "title: A \\{b\\}\\\\\n|x\\\\y{b}b\n|b{bi}bi{i}i{}\\xE9?{m}p\nend: complete\n" ${WORK}/marks.html --charset utf-8)
file(WRITE ${WORK}/empty.html "")
run(0 "title:\nend: error SSYacc0106e: Error token failed, eof\n" ${WORK}/empty.html)

run(1 "" ${WORK}/no-such-page.html)
run(1 "" ${WORK})
run(2 "")
run(2 "" ${WORK}/marks.html --charset)
message(STATUS "bxdb html2text behaves")
