#include "common/DataModuleEmail.h"

#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/richtext/PagedDocument.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

TDMEmail *DMEmail = nullptr;

namespace {

const QString ExportError = QStringLiteral("Ocorreu um Erro Ao Exportar o Relatório");

QWidget *messageParent()
{
    return QApplication::activeWindow();
}

// Tells the user when the mail program did not take a message: `para` says what the user
// wanted to do, `arquivo` where the report written for it stays. True when it was taken.
bool relataEntrega(TMapiControl::Result result, const QString &para, const QString &arquivo)
{
    switch (result) {
    case TMapiControl::Success:
        return true;
    case TMapiControl::MailProgramMissing:
        Dialogs::critical(messageParent(), QStringLiteral("E-mail"),
                          QStringLiteral("Nenhum programa de e-mail foi encontrado.\n"
                                         "Configure um programa de e-mail no sistema para ") +
                              para + QLatin1Char('.'));
        return false;
    case TMapiControl::Failed:
        break;
    }
    QString texto = QStringLiteral("O programa de e-mail não aceitou a mensagem.");
    if (!arquivo.isEmpty())
        texto += QStringLiteral("\nO relatório está em: ") + arquivo;
    Dialogs::critical(messageParent(), QStringLiteral("E-mail"), texto);
    return false;
}

} // namespace

TDMEmail::TDMEmail(QObject *owner) : QObject(owner)
{
    outlook.Subject = QStringLiteral("[TEC] - ");
    outlook.ShowDialog = true;
    outlook.UseAppHandle = true;
    if (!DMEmail)
        DMEmail = this;
}

TDMEmail::~TDMEmail()
{
    if (DMEmail == this)
        DMEmail = nullptr;
}

bool TDMEmail::EnviaEmail()
{
    QString base;
    try {
        base = TempFile(QStringLiteral(".PDF"));
    } catch (const TecError &error) {
        m_assunto.clear();
        Dialogs::critical(messageParent(), QStringLiteral("Erro"),
                          ExportError + QStringLiteral("\n\n") + error.message());
        return false;
    }
    // The export has told the user when it failed; the empty file that reserved the name goes.
    if (!Export1.ExportQRPDF(base)) {
        QFile::remove(base + QStringLiteral(".PDF"));
        m_assunto.clear();
        return false;
    }
    return handOver(Export1.PDFFileName(), true);
}

bool TDMEmail::EnviaEmail(const PagedDocument &document)
{
    QString file;
    try {
        file = TempFile(QStringLiteral(".pdf")) + QStringLiteral(".pdf");
        document.writePdf(file);
    } catch (const TecError &error) {
        if (!file.isEmpty())
            QFile::remove(file); // the empty file that reserved the name
        m_assunto.clear();
        Dialogs::critical(messageParent(), QStringLiteral("Erro"),
                          ExportError + QStringLiteral("\n\n") + error.message());
        return false;
    }
    return handOver(file, true);
}

bool TDMEmail::EnviarEmail()
{
    if (!QFileInfo(Anexo).isFile()) {
        m_assunto.clear();
        Dialogs::critical(messageParent(), QStringLiteral("E-mail"),
                          QStringLiteral("O arquivo a anexar não existe:\n") + Anexo);
        return false;
    }
    return handOver(Anexo, false);
}

bool TDMEmail::handOver(const QString &file, bool temporario)
{
    outlook.Subject = std::exchange(m_assunto, QString());
    outlook.Body = QStringLiteral(" ");
    outlook.AttachedFiles = {file};
    // The file stays: the mail program may read it after the hand-off returns.
    const TMapiControl::Result result = outlook.Sendmail();
    // No program will ever read the report written for it.
    if (result == TMapiControl::MailProgramMissing && temporario)
        QFile::remove(file);
    return relataEntrega(result, QStringLiteral("enviar o relatório"),
                         result == TMapiControl::Failed ? file : QString());
}

bool TDMEmail::NovaMensagem(const QString &endereco)
{
    TMapiControl mensagem;
    if (!endereco.isEmpty())
        mensagem.Recipients << endereco;
    return relataEntrega(mensagem.Sendmail(), QStringLiteral("escrever a mensagem"), QString());
}
