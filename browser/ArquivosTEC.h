#pragma once

class QImage;

// Files of the program folder that the main window makes when it is created: the folder of the
// scratch tables and the logo that the printed reports carry.

// The report picture built into the program: the publisher's mark, printed when the
// installation has no logo of its own.
QImage ImgLogo();

// Creates the folder "tecbase/" in the program folder, with any missing parents; false when it
// cannot be made.
bool CriarDiretorioTecbase();

// Writes "logo.bmp" into the program folder from the built-in picture when the folder has none.
// A logo that is there already, the user's own, is kept. False when the file is missing and
// cannot be written.
bool CriarLogo();
