#pragma once

// Small text, date, shell and per-user value routines.
//
// TempDir, TempFile and EnCript of this unit are VelmTools' own (one implementation).
#include "common/VelmTools.h"

#include <QString>

class QDate;
class QUrl;
class QWidget;

// Decimal text of the number with "0" put in front until it is `width` long (never cut).
QString StrZero(qint64 number, int width);
// Removes, at both ends, every character outside the printable range 33..126 (blanks, control
// characters and anything above 126, accented letters included). Inner characters stay.
QString Alltrim(const QString &text);
// Keeps processing events until n hundredths of a second have passed; processes them at least
// once. A wait on the event loop, not a busy one.
void Delay(int n);
// "dd/MM/yyyy"; empty for an invalid date.
QString DtoC(const QDate &date);
// The text repeated n times; empty for n <= 0.
QString Repl(const QString &text, int n);
// The per-user value Velmora/Geral/Maquina (~/.config/Velmora.conf), "0000" when absent.
QString LeMaquina();
// Whether a link may be opened: web pages (http, https, with a host) and mail (mailto) only.
// Links come with texts the publisher's tables carry (notes, NESH, ALADI, help); a local file,
// a bare path or any other scheme could start a program on this machine.
bool LinkPermitido(const QUrl &link);
// Opens an http(s) address or a mailto link with the desktop's default program. Anything else
// (file: links, bare paths, other schemes) is not opened; nothing is reported either way.
void Executar(const QString &target);
// Opens a file or a web address of the installation with the desktop's program for it, without
// waiting for it. When none takes it, the user is told which file or address could not be
// opened (the message comes once the desktop has answered).
void AbreNoSistema(const QUrl &url, QWidget *parent, const QString &titulo);
// Converts a JPEG file into a bitmap file (the target comes first). Throws TecError.
void Jpeg2Bmp(const QString &bitmapFile, const QString &jpegFile);
