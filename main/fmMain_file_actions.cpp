#include "main/fmMain.h"

void TfmMain::mOpenFileClick() {}
void TfmMain::mOpenDirClick() {}
void TfmMain::mDelFileClick() {}
