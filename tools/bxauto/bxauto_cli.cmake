# Runs the program offscreen on a private session bus and drives it with
# bxauto: workforms, a search over a database the program creates, a marker,
# an error reply. Prints "bxauto behaves" when every check held.
include(${CMAKE_CURRENT_LIST_DIR}/private_bus.cmake)
private_home()

# Two records to search and cite: workform, record number, then the 45
# fields (1 author, 4 title, 20 date), tab-separated.
string(REPEAT "\t" 16 t16)
string(REPEAT "\t" 25 t25)
file(WRITE ${WORK}/data/a.txt
  "Journal, Article\t12\tSmith, J.//Jones, K.\t\t\tAlpha${t16}1997${t25}\r\n"
  "Journal, Article\t13\tAdams, P.\t\t\tBeta${t16}1985${t25}\r\n")
# a.bdt is searched and cited; b.bdt is never opened by the program.
foreach(db a b)
  execute_process(COMMAND ${BXDB} import ${WORK}/data/${db}.bdt ${WORK}/data/a.txt --format tab --all-fields on
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "bxdb import ${db}: ${rc}\n${out}")
  endif()
endforeach()

# A program started with /Automation ends when the last object it handed
# out goes and no document window is open: the search over a.bdt opens its
# window before any object is handed out.
start_private_bus()
start_program()

# A database path that is not absolute is refused before anything opens.
execute_process(COMMAND ${BXAUTO} find x --database rel.bdt OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("relative path" "${rc}:${out}" "^1:error org.freedesktop.DBus.Error.InvalidArgs: ")

# Nothing open: an empty search gives an empty list.
execute_process(COMMAND ${BXAUTO} find "" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("empty find" "${rc}:${out}" "^0:more: 0\nmatches: 0\n$")

# The search names the record, the marker is made from it, an unknown id is
# refused with the database's path.
set(A ${WORK}/data/a.bdt)
execute_process(COMMAND ${BXAUTO} find Smith --database ${A} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("find" "${rc}:${out}" "^0:more: 0\nmatches: 1\n[0-9]+\t[^\t]*a.bdt\tSmith, J.//Jones, K.\tAlpha\t1997\n$")
string(REGEX MATCH "\n([0-9]+)\t" id_line "${out}")
set(id ${CMAKE_MATCH_1})
execute_process(COMMAND ${BXAUTO} workforms OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("workforms" "${rc}:${out}" "^0:count: [0-9]+\n")
execute_process(COMMAND ${BXAUTO} cite --database ${A} --id ${id} --options "/pt \"see \""
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("cite" "${rc}:${out}" "^0:marker: {Smith & Jones 1997 #12 /pt \"see \"}\n$")
execute_process(COMMAND ${BXAUTO} cite --database ${A} --id 9999 OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("cite unknown" "${rc}:${out}"
  "^1:error org.halvern.Bibrex4.Error.Automation: The database .*a.bdt does not contain the referenced citation.")

# A run over two citations of the same record: two in-text citations and a
# reference list copied to --out.
file(WRITE ${WORK}/data/cites.txt "${A}\t${id}\t0\t\n${A}\t${id}\t0\t/pt \"see \"\n")
execute_process(COMMAND ${BXAUTO} generate --style ${STYLES}/Author-Date.bos --kind text
                --citations ${WORK}/data/cites.txt --out ${WORK}/data/list.txt OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("generate" "${rc}:${out}" "^0:citation 1: [^\n]*Smith[^\n]*\ncitation 2: [^\n]*see[^\n]*\nreference list: [1-9][0-9]* bytes\n$")
if(EXISTS ${WORK}/data/list.txt)
  file(READ ${WORK}/data/list.txt list)
  expect("reference list" "${list}" "Alpha")
else()
  expect("reference list" "missing" "copied")
endif()

# Records through the import object into a database it creates: stored with
# their fields (bxdb reads them back, the text Windows-1252 inside), a
# duplicate discarded when the client asks and the database setting is on
# (as it is by default), kept when the client does not ask, a relative path
# refused.
set(C ${WORK}/data/c.bdt)
set(fields --field "1=Müller, K." --field 4=Gamma --field 20=2001)
execute_process(COMMAND ${BXAUTO} add-record --database ${C} --workform 0 ${fields}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("add-record" "${rc}:${out}" "^0:record id: [0-9]+\n$")
execute_process(COMMAND ${BXAUTO} add-record --database ${C} --discard-duplicates --workform 0 ${fields}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("add-record of a duplicate, discarded" "${rc}:${out}" "^0:record id: -1\n$")
execute_process(COMMAND ${BXAUTO} add-record --database ${C} --workform 0 ${fields}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("add-record of a duplicate, kept" "${rc}:${out}" "^0:record id: [0-9]+\n$")
execute_process(COMMAND ${BXAUTO} add-record --database ${C} --workform 0 --field 1=Other --field 4=Delta
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("add-record of another" "${rc}:${out}" "^0:record id: [0-9]+\n$")
execute_process(COMMAND ${BXAUTO} add-record --database rel.bdt --workform 0 --field 1=X
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("add-record to a relative path" "${rc}:${out}" "^1:error org.freedesktop.DBus.Error.InvalidArgs: ")

# An object handed out to a client goes when that client leaves the bus:
# gdbus asks for one and exits, and the object is then unknown.
if(GDBUS)
  set(dest --session --dest org.halvern.Bibrex4)
  execute_process(COMMAND ${GDBUS} call ${dest} --object-path /GenerateBibliography
                  --method org.halvern.Bibrex4.GenerateBibliographyFactory.Create OUTPUT_VARIABLE out)
  expect("create" "${out}" "^\\(objectpath '/GenerateBibliography/[0-9]+',\\)")
  string(REGEX MATCH "/GenerateBibliography/[0-9]+" object "${out}")
  execute_process(COMMAND sleep 0.3)
  execute_process(COMMAND ${GDBUS} call ${dest} --object-path ${object}
                  --method org.halvern.Bibrex4.GenerateBibliography.Initialize
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  expect("object of a client that left" "${err}" "org.freedesktop.DBus.Error.UnknownObject")
endif()

# The import objects' interface as introspection gives it.
if(GDBUS)
  execute_process(COMMAND ${GDBUS} introspect ${dest} --object-path /Import/1 OUTPUT_VARIABLE out)
  expect("the import interface" "${out}"
    "interface org.halvern.Bibrex4.Import .*BeginImport\\(in  b discardDuplicates,[^)]*out b started\\);.*AddRecord\\(in  ay record,[^)]*out b ok,[^)]*out i recordId\\);.*EndImport\\(\\);.*Release\\(\\);")
  execute_process(COMMAND ${GDBUS} introspect ${dest} --object-path /Application OUTPUT_VARIABLE out)
  expect("GetImportInterface" "${out}" "GetImportInterface\\(in  s path,[^)]*out o import\\);")
endif()

execute_process(COMMAND ${BXAUTO} frobnicate OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("usage" "${rc}:${out}" "^1:error usage: ")

# Creating over an existing database asks first: offscreen nobody answers, so
# the call gets no reply in time, and the file is still the one with records.
if(GDBUS)
  set(B ${WORK}/data/b.bdt)
  file(SIZE ${B} size_before)
  execute_process(COMMAND ${GDBUS} call ${dest} --timeout 2 --object-path /Application
                  --method org.halvern.Bibrex4.Application.CreateDatabase ${B}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  expect("create over a database waits for the user" "${rc}:${out}" "^[1-9]")
  file(SIZE ${B} size_after)
  expect("the database is kept" "${size_after}" "^${size_before}$")
endif()

stop()
# The program holds its databases while it runs: the added records are read
# after it has gone. Three records, numbered on from the database's start;
# "Müller, K." is 10 characters inside (one byte for the u-umlaut).
execute_process(COMMAND ${BXDB} dump ${C} --records OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("the added records" "${rc}:${out}"
  "^0:.*\nrecord 0: number 10, workform 0,[^\n]*\n  field 1: \"Müller, K.\"\n    run 10 [^\n]*\n  field 4: \"Gamma\"\n.*  field 20: \"2001\"\n.*\nrecord 2: number 30,[^\n]*\n  field 1: \"Other\"")
string(FIND "${out}" "record 3:" fourth)
expect("three records only" "${fourth}" "^-1$")
report_success("bxauto behaves")
