# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): packs each package again with
# dpkg-deb, the same files under the same name, to put right what CPack's DEB generator (CMake 3.25) gets
# wrong:
# - the modes of the members of the package file, and of the debug symbols package's folders and its .debug
#   file, come from the umask and the program (0664 and 0775 for a group that may write; 0755 for a file
#   nobody runs), where Debian wants 0644 and 0755, and where every build of one commit must give the same
#   package whoever builds it;
# - the debug symbols package's md5sums names each file by the path it had in CPack's staging folder, which
#   no installed file has and which names the build machine's folder;
# - the debug symbols package has no /usr/share/doc folder: as in Debian's own -dbgsym packages, that is a
#   link to the program's.
# Every file gets the time CPack gave the control file (SOURCE_DATE_EPOCH, when set). The debug symbols package keeps
# CPack's name, <package>-dbgsym_<version>_<arch>.ddeb, which apt and dpkg install as they do a .deb.
cmake_minimum_required(VERSION 3.25)

set(folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(data_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.d?deb$")
        continue()
    endif()
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack-tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(TIMESTAMP ${tree}/DEBIAN/control time "%s" UTC)

    # The control files are data (the packages have no maintainer scripts), and so are the symbols.
    file(GLOB control_files ${tree}/DEBIAN/*)
    file(CHMOD ${control_files} PERMISSIONS ${data_mode})
    if(package MATCHES "/([^/]+)-dbgsym_[^/]*\\.ddeb$")
        set(program_package ${CMAKE_MATCH_1})
        file(GLOB_RECURSE files RELATIVE ${tree} ${tree}/usr/*)
        if(NOT files MATCHES "^usr/lib/debug/\\.build-id/[0-9a-f][0-9a-f]/[0-9a-f]+\\.debug(;|$)")
            message(FATAL_ERROR "The debug symbols package holds no .debug file: ${files}")
        endif()
        set(md5sums "")
        list(SORT files)
        foreach(file IN LISTS files)
            file(MD5 ${tree}/${file} sum)
            string(APPEND md5sums "${sum}  ${file}\n")
            file(CHMOD ${tree}/${file} PERMISSIONS ${data_mode})
        endforeach()
        file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
        file(MAKE_DIRECTORY ${tree}/usr/share/doc)
        file(CREATE_LINK ${program_package} ${tree}/usr/share/doc/${program_package}-dbgsym SYMBOLIC)
    endif()
    file(GLOB_RECURSE entries LIST_DIRECTORIES true ${tree}/*)
    foreach(entry IN ITEMS ${tree} LISTS entries)
        if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
            file(CHMOD ${entry} PERMISSIONS ${folder_mode})
        endif()
    endforeach()
    execute_process(COMMAND find ${tree} -exec touch --no-dereference --date=@${time} {} +
                    COMMAND_ERROR_IS_FATAL ANY)

    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${time}
                dpkg-deb --root-owner-group --build ${tree} ${package}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
