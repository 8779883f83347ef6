/*
 * Fills a text viewer, routes its clicked links and searches it; each function works directly on
 * the widget it is given and keeps no state.
 */
#include "browser/VisorRTF.h"

#include "browser/MontarRTF.h"
#include "common/Tools.h"
#include "platform/Dialogs.h"

#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

namespace VisorRTF {

void Mostra(QTextEdit *visor, const QString &texto)
{
    visor->clear();
    QTextCursor cursor(visor->document());
    NotasTEC::InserirNota(cursor, texto);
    visor->moveCursor(QTextCursor::Start);
}

void LigaLinks(QTextBrowser *visor)
{
    // With both off the viewer does not navigate by itself; it still emits anchorClicked, where
    // LinkPermitido decides.
    visor->setOpenLinks(false);
    visor->setOpenExternalLinks(false);
    QObject::connect(visor, &QTextBrowser::anchorClicked, visor, [](const QUrl &link) {
        if (LinkPermitido(link))
            Executar(link.toString());
    });
}

void Localizar(QTextEdit *visor, QWidget *parent)
{
    visor->setFocus();
    visor->moveCursor(QTextCursor::Start);
    const auto procura =
        Dialogs::text(parent, QStringLiteral("Localizar"), QStringLiteral("Localizar:"));
    // A cancelled or empty answer ends quietly, without the message.
    if (procura && !procura->isEmpty() && !visor->find(*procura))
        Dialogs::information(parent, QStringLiteral("Localizar"),
                             QStringLiteral("Texto não encontrado."));
}

} // namespace VisorRTF
