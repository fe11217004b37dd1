# bxdb list: a journal list made by an import, the replace answers, an
# export of CR LF lines in key order, lookups of listed and unlisted titles,
# a term list through export and import unchanged, DOS translation, and
# errors (exit 2).
#   cmake -DBXDB=... -DWORK=folder -P list_cli.cmake
function(run expect_code expect_out)
  execute_process(COMMAND ${BXDB} list ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "bxdb list ${ARGN}: exit code ${code}, expected ${expect_code}\n${out}${err}")
  endif()
  if(NOT out STREQUAL "${expect_out}")
    message(FATAL_ERROR "bxdb list ${ARGN} printed:\n${out}${err}expected:\n${expect_out}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_file path expected)
  file(READ ${path} hex HEX)
  string(HEX "${expected}" want)
  if(NOT hex STREQUAL want)
    file(READ ${path} got)
    message(FATAL_ERROR "${path} holds:\n${got}\nexpected:\n${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(J ${WORK}/journals.bjl)
file(WRITE ${WORK}/journals.txt "The Journal of Biology\tJ. Biol.\tmonthly\r\nNature\tNat.\nScience {Sci.}\r")
run(0 "entries: 3\n" import ${J} ${WORK}/journals.txt)
file(WRITE ${WORK}/again.txt "journal of biology.\tJ Biol\n")
run(0 "entries: 3\n" import ${J} ${WORK}/again.txt)
run(0 "entries: 3\n" import ${J} ${WORK}/again.txt --replace cancel)
run(0 "exported 3\n" export ${J} ${WORK}/out.txt)
expect_file(${WORK}/out.txt "The Journal of Biology\tJ. Biol.\tmonthly\r\nNature\tNat.\t\r\nScience \tSci.\t\r\n")
run(0 "entries: 3\n" import ${J} ${WORK}/again.txt --replace yes)
run(0 "key: JOURNAL OF BIOLOGY\nresult: J Biol\n" lookup ${J} "the Journal of Biology")
run(0 "key: UNLISTED TIMES\nresult: The Unlisted Times\n" lookup ${J} "The Unlisted Times")
run(0 "key: ÉTUDES\nresult: Études\n" lookup ${J} "Études")

# A term list: its export imported into a second list exports the same bytes.
set(T ${WORK}/terms.bjl)
file(WRITE ${WORK}/terms.txt "Apoptosis\tcell death\nMitosis\nZygote {cell}\n")
run(0 "entries: 3\n" import ${T} ${WORK}/terms.txt --term)
run(0 "exported 3\n" export ${T} ${WORK}/terms-out.txt)
run(0 "entries: 3\n" import ${WORK}/terms2.bjl ${WORK}/terms-out.txt --term)
run(0 "exported 3\n" export ${WORK}/terms2.bjl ${WORK}/terms-out2.txt)
file(SHA256 ${WORK}/terms-out.txt first)
file(SHA256 ${WORK}/terms-out2.txt second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "a term list's export imported and exported again differs")
endif()
expect_file(${WORK}/terms-out.txt "Apoptosis\tcell death\t\r\nMitosis\t\t\r\nZygote \tcell\t\r\n")

# DOS characters: 0x81 is u umlaut in code page 437.
string(ASCII 129 dos_u)
file(WRITE ${WORK}/dos.txt "M${dos_u}nchen\tM\n")
run(0 "entries: 1\n" import ${WORK}/dos.bjl ${WORK}/dos.txt --dos)
run(0 "key: MÜNCHEN\nresult: M\n" lookup ${WORK}/dos.bjl "münchen")

# Errors.
run(2 "" lookup ${WORK}/missing.bjl "x")
run(2 "" import ${J} ${WORK}/no-such.txt)
run(2 "" export ${WORK}/journals.txt ${WORK}/x.txt)
run(2 "" import ${J} ${WORK}/journals.txt --replace maybe)
message(STATUS "bxdb list behaves")
