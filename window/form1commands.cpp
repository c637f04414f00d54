#include "form1.h"

void Form1::OnOpenClick() {}
void Form1::OnSaveBmpClick() {}
void Form1::OnSaveJpgClick() {}
void Form1::OnSaveGifClick() {}
void Form1::OnSavePcxClick() {}
void Form1::OnSaveIcoClick() {}
