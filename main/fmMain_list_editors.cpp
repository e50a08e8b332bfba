#include "main/fmMain.h"

void TfmMain::lbExtensionsClick() {}
void TfmMain::lbValuesClick() {}
void TfmMain::btAddExtClick() {}
void TfmMain::btAddValueClick() {}
void TfmMain::btDelExtClick() {}
void TfmMain::btDelValueClick() {}
void TfmMain::btModExtClick() {}
void TfmMain::btModValueClick() {}
void TfmMain::mExtLoadTXTClick() {}
void TfmMain::mValLoadTXTClick() {}
void TfmMain::mExtClearClick() {}
void TfmMain::mValClearClick() {}
void TfmMain::LoadListFromTxt(QListWidget*) {}
