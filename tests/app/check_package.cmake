# cmake -DBUILD=build-folder -DWORK=folder -DAPP_ID=id -P check_package.cmake
# The Debian package of this build: made with cpack, its file list checked, its desktop entry and
# AppStream file validated, installed into a scratch dpkg root and played there to a win from the
# installed path (no variable pointing at the checkout, the working folder elsewhere), then
# removed, leaving nothing behind. A DESTDIR install lays out the same files, and with its
# installed scene list taken away it cannot start: the installed content is the one read, never
# the checkout's.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 900)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit status ${status}\nstdout: ${out}\nstderr: ${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

run(cpack --config ${BUILD}/CPackConfig.cmake -G DEB -B ${WORK}/package)
file(GLOB debs ${WORK}/package/crosswire_*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK}/package, found: ${debs}")
endif()
set(deb ${debs})

# What must be in it; and nothing may lie outside /usr.
set(expected
  usr/bin/crosswire
  usr/share/applications/${APP_ID}.desktop
  usr/share/metainfo/${APP_ID}.metainfo.xml
  usr/share/crosswire/content/build.json
  usr/share/crosswire/content/Scenes/Battlefield.json
  usr/share/crosswire/content/Languages/en.xml
  usr/share/crosswire/content/Audio/rocket_launch.wav
  usr/share/crosswire/content/sprites/crosshair.png
  usr/share/crosswire/content/materials/preview_stripes.png
  usr/share/crosswire/content/materials/ground_sand.png)
foreach(size 16 24 32 48 64 128 256 512)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
run(dpkg-deb -c ${deb})
set(listing "${run_out}")
foreach(path IN LISTS expected)
  string(FIND "${listing}" " ./${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${listing}")
  endif()
endforeach()
string(REGEX MATCHALL " \\./[^\n]*" entries "${listing}")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^ \\./(usr/.*)?$")
    message(FATAL_ERROR "the package puts a file outside /usr:${entry}")
  endif()
endforeach()
run(dpkg-deb -f ${deb} Package Depends)
if(NOT run_out MATCHES "Package: crosswire\n" OR NOT run_out MATCHES "libsdl2" OR NOT run_out MATCHES "fonts-dejavu-core")
  message(FATAL_ERROR "the package's control fields are not as expected:\n${run_out}")
endif()

run(dpkg -x ${deb} ${WORK}/unpacked)
run(desktop-file-validate ${WORK}/unpacked/usr/share/applications/${APP_ID}.desktop)
run(appstreamcli validate --no-net ${WORK}/unpacked/usr/share/metainfo/${APP_ID}.metainfo.xml)

# Installed by dpkg into a scratch root with its own package database (the system's libraries
# are the ones the binary finds, so the dependencies are taken as met).
set(root ${WORK}/root)
file(MAKE_DIRECTORY ${root}/var/lib/dpkg/info ${root}/var/lib/dpkg/updates ${root}/var/lib/dpkg/triggers)
file(TOUCH ${root}/var/lib/dpkg/status ${root}/var/lib/dpkg/available)
set(dpkg dpkg --root=${root} --force-not-root --force-script-chrootless)
run(${dpkg} --force-depends -i ${deb})
run(${dpkg} -s crosswire)
if(NOT run_out MATCHES "Status: install ok installed")
  message(FATAL_ERROR "dpkg does not list the package as installed:\n${run_out}")
endif()

# The installed program plays from where it is, started from a folder of its own, with the
# variables that would point it at the checkout unset.
set(play_env ${CMAKE_COMMAND} -E env --unset=CROSSWIRE_CONTENT --unset=CROSSWIRE_BUILD_CONTENT ALSOFT_DRIVERS=null)
file(MAKE_DIRECTORY ${WORK}/elsewhere)
execute_process(COMMAND ${play_env} ${root}/usr/bin/crosswire --headless --autopilot --seed 1 --frames 36000
    --pref-int tutorial=1 --data-dir ${WORK}/data
  WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 900)
if(NOT status EQUAL 0 OR NOT out MATCHES "enemies left: 0\nstate: [0-9a-f]+\noutcome: win after")
  message(FATAL_ERROR "the installed game did not win: exit status ${status}\nstdout: ${out}\nstderr: ${err}")
endif()
message(STATUS "installed game: ${out}")

run(${dpkg} -r crosswire)
file(GLOB_RECURSE left LIST_DIRECTORIES true ${root}/usr/*)
if(left OR EXISTS ${root}/usr/bin/crosswire)
  message(FATAL_ERROR "removing the package left files behind: ${left}")
endif()

# The same layout from cmake --install with DESTDIR, and the proof that the content read is the
# installed one: without its scene list the installed program cannot start.
set(staged ${WORK}/destdir)
run(${CMAKE_COMMAND} -E env DESTDIR=${staged} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr)
foreach(path IN LISTS expected)
  if(NOT EXISTS ${staged}/${path})
    message(FATAL_ERROR "cmake --install with DESTDIR did not install ${path}")
  endif()
endforeach()
run(${play_env} ${staged}/usr/bin/crosswire --headless --frames 5 --data-dir ${WORK}/data-staged)
if(NOT run_out MATCHES "outcome: none after 5 frames")
  message(FATAL_ERROR "the DESTDIR install did not run:\n${run_out}")
endif()
file(REMOVE ${staged}/usr/share/crosswire/content/build.json)
execute_process(COMMAND ${play_env} ${staged}/usr/bin/crosswire --headless --frames 5 --data-dir ${WORK}/data-staged
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(status EQUAL 0)
  message(FATAL_ERROR "an install without its scene list still ran, so it read content from elsewhere:\n${out}")
endif()
message(STATUS "without its installed scene list the install stops: ${err}")
