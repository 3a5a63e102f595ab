# Checks that README.md quotes the examples verbatim:
#   cmake -DREADME=<README.md> -DSOURCES="<lang>=<file>|..." -DOUTPUTS="<file>|..." -P check.cmake
# Each source must appear as a fenced block of its language, "```<lang>",
# its exact content, "```"; each output as a "```text" block. Every ```cpp
# block of the README must be one of the sources, so no example goes untested.
cmake_minimum_required(VERSION 3.25)

file(READ "${README}" readme)
string(REPLACE "|" ";" SOURCES "${SOURCES}")
string(REPLACE "|" ";" OUTPUTS "${OUTPUTS}")
set(problems "")
set(cpp_sources 0)

function(expect_block lang file)
  file(READ "${file}" content)
  string(FIND "${readme}" "```${lang}\n${content}```\n" at)
  if(at EQUAL -1)
    set(problems "${problems}\n  ${file} is not quoted verbatim in a ```${lang} block" PARENT_SCOPE)
  endif()
endfunction()

foreach(entry IN LISTS SOURCES)
  string(REGEX MATCH "^([a-z]+)=(.*)$" _ "${entry}")
  expect_block("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  if(CMAKE_MATCH_1 STREQUAL "cpp")
    math(EXPR cpp_sources "${cpp_sources} + 1")
  endif()
endforeach()
foreach(file IN LISTS OUTPUTS)
  expect_block(text "${file}")
endforeach()

string(REGEX MATCHALL "```cpp\n" fences "${readme}")
list(LENGTH fences cpp_blocks)
if(NOT cpp_blocks EQUAL cpp_sources)
  set(problems "${problems}\n  README.md has ${cpp_blocks} ```cpp blocks, ${cpp_sources} of them tested")
endif()

if(problems)
  message(FATAL_ERROR "README.md and its examples differ:${problems}")
endif()
message(STATUS "README.md quotes ${cpp_sources} tested C++ examples")
