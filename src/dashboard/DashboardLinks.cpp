/*
 * Keeps one shared DashboardLinks, created empty on first call.
 */
#include "dashboard/DashboardLinks.h"

namespace moquan {

DashboardLinks &dashboardLinks()
{
    static DashboardLinks links;
    return links;
}

} // namespace moquan
