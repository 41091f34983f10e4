# What the install does once it knows where it installs: cmake_install.cmake includes this, so
# the prefix (cmake --install --prefix, or cpack's /usr) and DESTDIR are this install's own.

# The absolute place of DIR, a folder relative to the prefix or absolute.
function(korvelin_full_path var dir)
    if(IS_ABSOLUTE "${dir}")
        cmake_path(SET full NORMALIZE "${dir}")
    else()
        cmake_path(SET full NORMALIZE "${CMAKE_INSTALL_PREFIX}/${dir}")
    endif()
    string(REGEX REPLACE "(.)/+$" "\\1" full "${full}")
    set(${var} "${full}" PARENT_SCOPE)
endfunction()

# file(INSTALL) lists what it installs for install_manifest.txt in the scope it runs in: a
# function hands the list back to the install.
macro(korvelin_keep_in_manifest)
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endmacro()

# Adds to RECORD the folders among the given places, and their parents, that do not exist yet:
# these are the ones the install makes, and so the only ones uninstalling may remove. The record
# names them as made, DESTDIR included; those that have gone since are dropped from it.
function(korvelin_record_made_folders record)
    set(made)
    if(EXISTS "${record}")
        file(STRINGS "${record}" recorded)
        foreach(folder ${recorded})
            if(IS_DIRECTORY "${folder}")
                list(APPEND made "${folder}")
            endif()
        endforeach()
    endif()
    foreach(place ${ARGN})
        korvelin_full_path(full "${place}")
        set(folder "$ENV{DESTDIR}${full}")
        while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
            list(APPEND made "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES made)
    list(JOIN made "\n" lines)
    file(WRITE "${record}" "${lines}\n")
endfunction()

# Installs in LINK_DIR a relative symbolic link to TARGET, made in SCRATCH first.
function(korvelin_install_link link_dir target scratch)
    korvelin_full_path(from "${link_dir}")
    korvelin_full_path(to "${target}")
    get_filename_component(name "${to}" NAME)
    file(RELATIVE_PATH relative "${from}" "${to}")
    file(MAKE_DIRECTORY "${scratch}")
    file(REMOVE "${scratch}/${name}")
    file(CREATE_LINK "${relative}" "${scratch}/${name}" SYMBOLIC)
    file(INSTALL DESTINATION "${from}" TYPE FILE FILES "${scratch}/${name}")
    korvelin_keep_in_manifest()
endfunction()

# Writes the manual from TEMPLATE with the places of this install, compresses it without a name
# or time stamp, and installs it in MAN_DIR.
function(korvelin_install_manual template man_dir scratch gzip)
    cmake_parse_arguments(PARSE_ARGV 4 arg ""
        "RELEASE;PROGRAMDIR;COMMANDDIR;DATADIR;DATAROOTDIR;APP_ID" "")
    set(KORVELIN_RELEASE ${arg_RELEASE})
    korvelin_full_path(KORVELIN_PROGRAM "${arg_PROGRAMDIR}/korvelin")
    korvelin_full_path(KORVELIN_COMMAND "${arg_COMMANDDIR}/korvelin")
    korvelin_full_path(KORVELIN_SOUND_DIR "${arg_DATADIR}")
    korvelin_full_path(KORVELIN_DESKTOP_ENTRY
        "${arg_DATAROOTDIR}/applications/${arg_APP_ID}.desktop")
    korvelin_full_path(KORVELIN_METAINFO "${arg_DATAROOTDIR}/metainfo/${arg_APP_ID}.metainfo.xml")
    # groff reads a hyphen in a path as a hyphen only when it is escaped.
    foreach(place KORVELIN_PROGRAM KORVELIN_COMMAND KORVELIN_SOUND_DIR KORVELIN_DESKTOP_ENTRY
            KORVELIN_METAINFO)
        string(REPLACE "-" "\\-" ${place} "${${place}}")
    endforeach()
    file(MAKE_DIRECTORY "${scratch}")
    configure_file("${template}" "${scratch}/korvelin.6" @ONLY)
    execute_process(COMMAND "${gzip}" -9nc "${scratch}/korvelin.6"
        OUTPUT_FILE "${scratch}/korvelin.6.gz" COMMAND_ERROR_IS_FATAL ANY)
    korvelin_full_path(destination "${man_dir}")
    file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${scratch}/korvelin.6.gz")
    korvelin_keep_in_manifest()
endfunction()
