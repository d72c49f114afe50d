# Two Debian packages made by CPack from the install rules: "verdany", the application, and
# "verdany-gift-service", the gift service that a server runs. scripts/package builds them.

# The first packaging of each upstream version; the changelog carries the same number.
set(VERDANY_PACKAGE_RELEASE 1)

# Each package's copyright, changelog and manual page, where Debian's policy wants them, compressed
# without a time stamp so that the same sources give the same package.
set(manual_verdany verdany.1)
set(manual_verdany_gift_service verdany-gift-service.8)
foreach(package verdany verdany-gift-service)
  string(REPLACE "-" "_" component_variable ${package})
  set(VERDANY_PACKAGE ${package})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
                 ${PROJECT_BINARY_DIR}/debian/${package}/changelog @ONLY)
  set(folder ${PROJECT_BINARY_DIR}/debian/${package})
  set(manual ${manual_${component_variable}})
  add_custom_command(
    OUTPUT ${folder}/changelog.Debian.gz ${folder}/${manual}.gz
    COMMAND gzip -9nc ${folder}/changelog > ${folder}/changelog.Debian.gz
    COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/debian/${manual} > ${folder}/${manual}.gz
    DEPENDS ${folder}/changelog ${CMAKE_CURRENT_LIST_DIR}/debian/${manual}
    VERBATIM)
  add_custom_target(verdany_docs_${component_variable} ALL
                    DEPENDS ${folder}/changelog.Debian.gz ${folder}/${manual}.gz)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/debian/verdany/verdany.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT verdany)
install(FILES ${PROJECT_BINARY_DIR}/debian/verdany-gift-service/verdany-gift-service.8.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT gift-service)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
              ${PROJECT_BINARY_DIR}/debian/verdany/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/verdany COMPONENT verdany)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
              ${PROJECT_BINARY_DIR}/debian/verdany-gift-service/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/verdany-gift-service COMPONENT gift-service)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verdany)
set(CPACK_PACKAGE_VENDOR "The Verdany developers")
set(CPACK_PACKAGE_CONTACT "The Verdany developers <developers@verdany.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VERDANY_PACKAGE_RELEASE})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL verdany gift-service)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")

set(CPACK_DEBIAN_VERDANY_PACKAGE_NAME verdany)
set(CPACK_COMPONENT_VERDANY_DESCRIPTION "potted plants that grow on the desktop
Verdany grows simulated potted plants on the desktop. Each plant is a growth
model of its species that branches, competes for light, drinks, blooms and can
die of drought. Plants are tended in a gardening mode, filmed as time-lapse
videos and sent to other users as gifts.")
# The library packages are found by dpkg-shlibdeps; these are the programs it runs and the parts Qt
# loads at run time, which no library link names.
set(CPACK_DEBIAN_VERDANY_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, xdg-utils")
set(CPACK_DEBIAN_VERDANY_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-dejavu-core")

set(CPACK_DEBIAN_GIFT-SERVICE_PACKAGE_NAME verdany-gift-service)
set(CPACK_COMPONENT_GIFT-SERVICE_DESCRIPTION "server that passes Verdany's gifts between users
The gift service keeps the accounts of Verdany's users and the plants they send
each other, over HTTPS with a SQLite store, and mails the sign-in links. The
system unit it installs is off until the administrator enables it.")
set(CPACK_DEBIAN_GIFT-SERVICE_PACKAGE_SECTION net)
file(WRITE ${PROJECT_BINARY_DIR}/debian/verdany-gift-service/conffiles
     "${CMAKE_INSTALL_FULL_SYSCONFDIR}/verdany-gift/gift-service.json\n")
set(CPACK_DEBIAN_GIFT-SERVICE_PACKAGE_CONTROL_EXTRA
    ${PROJECT_BINARY_DIR}/debian/verdany-gift-service/conffiles)

include(CPack)
