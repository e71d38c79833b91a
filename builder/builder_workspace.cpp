#include "builder_workspace.h"

BuilderWorkspace& builder_workspace()
{
    static BuilderWorkspace workspace;
    return workspace;
}

void restore_built_in_palettes()
{
    builder_workspace().msx1_palette = msx1_built_in_palette;
    builder_workspace().msx2_palette = msx2_built_in_palette;
}
