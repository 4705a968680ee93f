# The release this source is: the newest entry of debian/changelog, the
# project's one changelog, whose first line names the version and whose
# trailer line the date:
#   velmora (0.2) unstable; urgency=medium
#    -- The Velmora developers <developers@velmora.org>  Thu, 24 Dec 2026 06:00:00 +0000
# Sets velmora_release_version (0.2) and velmora_release_date (2026-12-24,
# the date as written there, which is what the manual page shows).
set(velmora_changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velmora_changelog})
file(STRINGS ${velmora_changelog} velmora_changelog_head LIMIT_COUNT 1)
if(NOT velmora_changelog_head MATCHES "^velmora \\(([0-9][0-9.]*)\\) ")
  message(FATAL_ERROR "debian/changelog does not start with an entry \"velmora (VERSION) ...\"")
endif()
set(velmora_release_version ${CMAKE_MATCH_1})
file(STRINGS ${velmora_changelog} velmora_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT velmora_changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog's newest entry has no trailer line with a date")
endif()
set(velmora_day ${CMAKE_MATCH_1})
set(velmora_year ${CMAKE_MATCH_3})
set(velmora_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND velmora_months ${CMAKE_MATCH_2} velmora_month)
if(velmora_month LESS 0)
  message(FATAL_ERROR "debian/changelog's newest date has no month: ${velmora_changelog_trailer}")
endif()
math(EXPR velmora_month "${velmora_month} + 1")
foreach(part velmora_month velmora_day)
  if(${part} LESS 10)
    string(REGEX REPLACE "^0?" "0" ${part} ${${part}})
  endif()
endforeach()
set(velmora_release_date ${velmora_year}-${velmora_month}-${velmora_day})
