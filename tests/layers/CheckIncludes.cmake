# Every include of our own code names its path from the repository root ("game/maze/X.h"), so
# that the include folders of each library decide what it can see: a bare "X.h" would also be
# found next to the including file, whatever floor X is on.
file(GLOB_RECURSE sources ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/bridge/*.h
  ${ROOT}/bridge/*.cpp ${ROOT}/game/*.h ${ROOT}/game/*.cpp ${ROOT}/services/*.h
  ${ROOT}/services/*.cpp ${ROOT}/desktop/*.h ${ROOT}/desktop/*.cpp ${ROOT}/tools/*.cpp)
set(bad "")
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    if(NOT line MATCHES "\"(engine|bridge|game|services|desktop|tools)/")
      file(RELATIVE_PATH rel ${ROOT} ${source})
      list(APPEND bad "${rel}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "includes that do not name their path from the repository root:\n  ${text}")
endif()
