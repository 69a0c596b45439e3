# Runs `crowdig --validate` on a broken asset folder: it must exit 2 and name
# the problem on stderr. Inputs: CROWDIG, ASSETS, DATA_DIR, EXPECT (a regex).
execute_process(COMMAND "${CROWDIG}" --validate --assets "${ASSETS}" --data-dir "${DATA_DIR}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "crowdig --validate exited ${rc}, expected 2; stderr:\n${err}")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "stderr does not match \"${EXPECT}\":\n${err}")
endif()
