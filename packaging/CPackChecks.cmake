# Read by cpack before it packages: Debian's packages need a tree configured
# for the system layout and without the update check (scripts/package.sh).
if(NOT CPACK_VANTREL_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "Debian packages need a tree configured with CMAKE_INSTALL_PREFIX=/usr, "
                      "not ${CPACK_VANTREL_INSTALL_PREFIX}: build them with scripts/package.sh")
endif()
if(CPACK_VANTREL_UPDATE_CHECK)
  message(FATAL_ERROR "Debian packages leave updates to apt: configure with VANTREL_UPDATE_CHECK=OFF "
                      "(scripts/package.sh does)")
endif()
