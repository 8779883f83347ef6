#pragma once

#include "common/ExportPack.h"
#include "common/MapiControl.h"

#include <QObject>

class PagedDocument;
class QWidget;

// What the print and e-mail commands of the windows mail through: a report exported to a
// temporary PDF, or a file the caller made, handed to the user's mail program. A file that
// could not be written is never mailed; the user is told what went wrong instead.
class TDMEmail : public QObject
{
    Q_OBJECT

public:
    explicit TDMEmail(QObject *owner = nullptr);
    ~TDMEmail() override;

    TMapiControl outlook;
    // Callers set its report before EnviaEmail.
    TExportQR Export1;
    // The file EnviarEmail attaches.
    QString Anexo;

    // The subject of the next message; every send clears it.
    void Setsubject(const QString &text) { m_assunto = text; }

    // Each returns true when the message reached the mail program; the user is told when it
    // did not.
    // The pages of Export1's report, as a PDF.
    bool EnviaEmail();
    // A rich-text document, as a PDF.
    bool EnviaEmail(const PagedDocument &document);
    // The file named by Anexo.
    bool EnviarEmail();
    // A new, empty message to `endereco` (to nobody when empty).
    static bool NovaMensagem(const QString &endereco);

private:
    // `temporario`: the file was written for the message (not the caller's own).
    bool handOver(const QString &file, bool temporario);

    QString m_assunto;
};

// The program's instance: set by the first module created, cleared when it goes.
extern TDMEmail *DMEmail;
