# Run by cpack on the packages it made (CPACK_PACKAGE_FILES), to mend what
# CPack's Debian generator does its own way:
# - A package with a shared library gets maintainer scripts that call
#   ldconfig; the package's ldconfig trigger does that instead, so scripts
#   that do nothing else are taken out (one that does more stops the build).
# - The debug symbol packages (.ddeb) list their files in md5sums under the
#   staging folder's absolute path and have no documentation folder: their
#   files are listed as in every package, and their documentation folder
#   links to that of the package they belong to, as in Debian's own.
find_program(VANTREL_DPKG_DEB dpkg-deb REQUIRED)
set(ldconfig_only [[^#!/bin/sh[
]+set -e[
]+if \[ "\$1" = "(configure|remove)" \]; then[
]+[	 ]*ldconfig[
]+fi[
]*$]])

function(drop_ldconfig_scripts tree package changed)
  foreach(script postinst postrm)
    if(NOT EXISTS ${tree}/DEBIAN/${script})
      continue()
    endif()
    file(READ ${tree}/DEBIAN/${script} text)
    if(NOT text MATCHES "${ldconfig_only}")
      message(FATAL_ERROR "${package}: ${script} does more than call ldconfig:\n${text}")
    endif()
    file(REMOVE ${tree}/DEBIAN/${script})
    set(${changed} TRUE PARENT_SCOPE)
  endforeach()
endfunction()

function(mend_debug_symbols tree)
  file(STRINGS ${tree}/DEBIAN/control name REGEX "^Package: ")
  string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" owner "${name}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
  set(sums "")
  foreach(path IN LISTS files)
    file(MD5 ${tree}/${path} md5)
    string(APPEND sums "${md5}  ${path}\n")
    file(CHMOD ${tree}/${path} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  file(MAKE_DIRECTORY ${tree}/usr/share/doc)
  file(CREATE_LINK ${owner} ${tree}/usr/share/doc/${owner}-dbgsym SYMBOLIC)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${VANTREL_DPKG_DEB} -R ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  set(changed FALSE)
  drop_ldconfig_scripts(${tree} ${package} changed)
  if(package MATCHES "\\.ddeb$")
    mend_debug_symbols(${tree})
    set(changed TRUE)
  endif()
  if(changed)
    execute_process(COMMAND ${VANTREL_DPKG_DEB} --root-owner-group -b ${tree} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
