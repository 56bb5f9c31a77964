# Plants each kind of dead link in a small tree of pages, beside links of the
# same kinds that do lead somewhere, and expects DocLinks.cmake to name
# exactly the dead ones, each by its page and line; then mends them and
# expects it to pass.
#
#   cmake -DCHECK=<DocLinks.cmake> -DWORK_DIR=<scratch folder> -P DocLinksPlants.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/docs/more" "${WORK_DIR}/examples/card")
file(WRITE "${WORK_DIR}/examples/card/STARTUP.XML" "")
file(WRITE "${WORK_DIR}/picture.png" "")

# Line numbers matter: the expected names below point at them.
file(WRITE "${WORK_DIR}/README.md" [=[
# Roru `x` workbench

Read [saving](docs/saving.md), [a section](docs/saving.md#a-file-you-do-not-own--really),
[a wrapped
link](docs/saving.md#the-x-backup) and [the card](examples/card/) with ![a picture](picture.png).
Here: [top](#roru-x-workbench), [below](#first-steps), [again](#first-steps-1).

## First steps

## First steps

Dead: [no page](docs/nothere.md) and [no section](docs/saving.md#no-such-heading)
and [no section here](#last-steps), ![no picture](missing.png),
[cut short](docs/saving.md#the-x) <img src="gone.svg">, [third](#first-steps-2).
Not links: `[in code](docs/none.md)`, [elsewhere](https://example.org/none.md).

```
[in a fence](docs/none.md)
```

[ref]: docs/also-missing.md
]=])

file(WRITE "${WORK_DIR}/docs/saving.md" [=[
# Saving

## A file you do *not* own — really?

The `x` backup
--------------

Back to [the top](../README.md#roru-x-workbench), [more](more/deep.md#deep) and
[wrong case](../README.md#First-Steps), [dead](../CONTRIBUTING.md).
]=])

file(WRITE "${WORK_DIR}/docs/more/deep.md" [=[
# Deep

[up two](../../README.md) and [nowhere](../../README.md#deep)
]=])

set(expected
    "README.md:12: link \"docs/nothere.md\" leads to no file"
    "README.md:12: link \"docs/saving.md#no-such-heading\" leads to no heading"
    "README.md:13: link \"#last-steps\" leads to no heading"
    "README.md:13: link \"missing.png\" leads to no file"
    "README.md:14: link \"docs/saving.md#the-x\" leads to no heading"
    "README.md:14: link \"gone.svg\" leads to no file"
    "README.md:14: link \"#first-steps-2\" leads to no heading"
    "README.md:21: link \"docs/also-missing.md\" leads to no file"
    "docs/saving.md:9: link \"../CONTRIBUTING.md\" leads to no file"
    "docs/more/deep.md:3: link \"../../README.md#deep\" leads to no heading")

function(run_check out result)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK_DIR} -P "${CHECK}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${out} "${output}" PARENT_SCOPE)
    set(${result} "${code}" PARENT_SCOPE)
endfunction()

run_check(output code)
if(code EQUAL 0)
    message(FATAL_ERROR "The check passed pages with dead links:\n${output}")
endif()
# Every line naming a link, as "<page>:<line>: link "<target>" leads to no ...".
string(REGEX MATCHALL "[^\n]*:[0-9]+: link \"[^\n]*" named "${output}")
set(faults)
foreach(line IN LISTS named)
    string(REGEX MATCH "^.*leads to no (file|heading)" line "${line}")
    list(APPEND faults "${line}")
endforeach()
list(SORT faults)
list(SORT expected)
if(NOT faults STREQUAL expected)
    string(REPLACE ";" "\n  " faults "${faults}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "The check named\n  ${faults}\ninstead of\n  ${expected}\n"
                        "Its output:\n${output}")
endif()

# Mended, the same tree passes.
file(READ "${WORK_DIR}/README.md" readme)
string(REGEX REPLACE "\nDead:[^\n]*\n[^\n]*\n[^\n]*\n" "\n" readme "${readme}")
string(REPLACE "[ref]: docs/also-missing.md" "[ref]: docs/saving.md" readme "${readme}")
file(WRITE "${WORK_DIR}/README.md" "${readme}")
file(WRITE "${WORK_DIR}/CONTRIBUTING.md" "# Contributing\n")
file(WRITE "${WORK_DIR}/docs/more/deep.md" "# Deep\n\n[up two](../../README.md)\n")
run_check(output code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "The check refused pages whose links all lead somewhere:\n${output}")
endif()
