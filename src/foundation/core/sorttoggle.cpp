/*
 * The single toggle is created on first call and bound to GridSortAsc.
 */
#include "sorttoggle.h"

#include "sharedstate.h"

TSortToggle& TSortToggle::program()
{
    static TSortToggle toggle(GridSortAsc);
    return toggle;
}
