# GoogleTest for the cross build: Debian's source package compiled with the
# cross compiler, once per build tree. Gives GTest::gtest and GTest::gtest_main.
if(NOT TARGET GTest::gtest)
  set(TESSARO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (Debian package googletest)")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TESSARO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
set(GTest_FOUND TRUE)
