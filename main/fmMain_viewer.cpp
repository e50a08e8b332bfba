#include "main/fmMain.h"

void TfmMain::lbFilesClick() {}
void TfmMain::HighlightValues() {}
void TfmMain::GoToFirstParagraph() {}
void TfmMain::ShowReadMe() {}
void TfmMain::mSelAllClick() {}
void TfmMain::mCopyClick() {}
