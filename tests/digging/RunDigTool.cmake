# Runs crowdig-dig on the shipped example and on a broken copy of it.
# Inputs: DIG_TOOL, EXAMPLE, WORK_DIR.
set(out "${WORK_DIR}/dig_example_out.json")
file(REMOVE "${out}")
execute_process(COMMAND "${DIG_TOOL}" --in "${EXAMPLE}" --out "${out}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "crowdig-dig failed on ${EXAMPLE} (exit ${rc})")
endif()
file(READ "${out}" result)
string(JSON cell_count ERROR_VARIABLE err LENGTH "${result}" cells)
if(err)
  message(FATAL_ERROR "output is not the expected JSON: ${err}")
endif()
string(JSON width GET "${result}" cells 99 x)
string(JSON area GET "${result}" area)
string(JSON indices GET "${result}" edgeIndices)
if(NOT cell_count EQUAL 100 OR NOT width EQUAL 9 OR indices LESS 2400)
  message(FATAL_ERROR "unexpected output: ${cell_count} cells, last x ${width}, ${indices} indices")
endif()
if(area GREATER_EQUAL 25 OR area LESS_EQUAL 0)
  message(FATAL_ERROR "the example should dig part of the 25 square-unit face, area is ${area}")
endif()

file(READ "${EXAMPLE}" example)
string(JSON broken SET "${example}" trunk resolutionX -3)
set(bad "${WORK_DIR}/dig_bad_resolution.json")
file(WRITE "${bad}" "${broken}")
execute_process(COMMAND "${DIG_TOOL}" --in "${bad}" --out "${WORK_DIR}/dig_bad_out.json"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "crowdig-dig accepted a negative resolution")
endif()
if(NOT err MATCHES "dig_bad_resolution.json: trunk.resolutionX")
  message(FATAL_ERROR "error message does not name the file and member: ${err}")
endif()

# A number beyond double range is refused with exit 1 like any bad member,
# not an abort on the parser's exception.
set(bad "${WORK_DIR}/dig_bad_number.json")
file(WRITE "${bad}" "{\"trunk\": 1e400}")
execute_process(COMMAND "${DIG_TOOL}" --in "${bad}" --out "${WORK_DIR}/dig_bad_out.json"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc STREQUAL "1" OR NOT err MATCHES "dig_bad_number.json: is not valid JSON")
  message(FATAL_ERROR "crowdig-dig on 1e400: exit ${rc}, ${err}")
endif()

# The mask: a PNG when an offscreen context can be made, otherwise a clear
# refusal (exit 3) that says what to install.
set(mask "${WORK_DIR}/dig_example_mask.png")
file(REMOVE "${mask}")
execute_process(COMMAND "${DIG_TOOL}" --in "${EXAMPLE}" --out "${out}" --mask-png "${mask}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 3)
  if(NOT err MATCHES "no offscreen graphics context")
    message(FATAL_ERROR "no-context message is unclear: ${err}")
  endif()
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "crowdig-dig --mask-png failed (exit ${rc}): ${err}")
else()
  file(READ "${mask}" head LIMIT 8 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${mask} is not a PNG (starts ${head})")
  endif()
endif()
