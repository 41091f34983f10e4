# Runs the generator into a scratch folder and fails unless its output and the committed
# assets are the same files with the same bytes.
#   cmake -D GENERATOR=<make_assets> -D FRESH=<scratch folder> -D COMMITTED=<assets> -P <this>
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${FRESH}")
execute_process(COMMAND "${GENERATOR}" "${FRESH}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_assets failed: ${result}")
endif()

file(GLOB_RECURSE fresh RELATIVE "${FRESH}" "${FRESH}/*")
file(GLOB_RECURSE committed RELATIVE "${COMMITTED}" "${COMMITTED}/*")
list(SORT fresh)
list(SORT committed)

set(problems "")
foreach(name IN LISTS fresh)
    if(NOT EXISTS "${COMMITTED}/${name}")
        string(APPEND problems "\n  missing from assets/: ${name}")
        continue()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${FRESH}/${name}" "${COMMITTED}/${name}"
        RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        string(APPEND problems "\n  differs from what make_assets writes: ${name}")
    endif()
endforeach()
foreach(name IN LISTS committed)
    if(NOT name IN_LIST fresh)
        string(APPEND problems "\n  not made by make_assets: ${name}")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "assets/ is out of date; run make_assets <repo>/assets and commit:${problems}")
endif()
