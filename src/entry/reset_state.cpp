// The widget layers' reset: each module's own reset, windows first so that
// nothing they own outlives the state it points into.
#include "entry/reset_state.h"

#include "entry/edit_frame.h"
#include "entry/getfield.h"
#include "entry/gridfield.h"
#include "entry/readgets.h"
#include "entry/symbols.h"
#include "entry/texteditor.h"
#include "shell/state.h"
#include "textwin/activation.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/lockwait.h"
#include "textwin/mainwdo.h"
#include "textwin/menu.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

void lm_reset_state()
{
    lm_activation_remove();
    // The default table's fields sit in windows: free them while those are open.
    lm_fields_reset();
    lm_windows_reset();
    lm_menus_reset();
    lm_keys_reset();
    lm_cells_reset();
    lm_cellfont_reset();
    lm_grids_reset();
    lm_lockwait_reset();
    lm_display_reset();
    lm_wdoform_reset();
    gridfield_reset();
    edit_reset();
    lm_symbols_reset();
    // After the grids' reset, which drops the click hook the read loop installs.
    lm_read_reset();
    lm_set_edition(1);
    // After the grids' reset, which drops the editor's copy source.
    lm_texteditor_install();
}
