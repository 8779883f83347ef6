/*
 * Small independent helpers for text, dates, waiting, links and image conversion, with no state of
 * their own. The two ways of opening something differ: Executar filters its target through
 * LinkPermitido and stays silent, while AbreNoSistema applies no such filter and reports a failure
 * to the user.
 */
#include "common/Tools.h"

#include "common/RegTools.h"
#include "platform/DesktopOpen.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Wait.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

QString StrZero(qint64 number, int width)
{
    // StrZero(42, 5) gives "00042"; 12345 with width 3 stays whole.
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

QString Alltrim(const QString &text)
{
    const auto printable = [](QChar c) { return c.unicode() >= 33 && c.unicode() <= 126; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && !printable(text.at(from)))
        ++from;
    // Stops at `from`, so a text with no printable character gives an empty result rather than
    // crossing ends.
    while (to > from && !printable(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

void Delay(int n)
{
    // Hundredths to milliseconds: 25 waits 250 ms. Zero or less becomes a wait of 0.
    WaitFor(n > 0 ? n * 10 : 0);
}

QString DtoC(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString Repl(const QString &text, int n)
{
    return n > 0 ? text.repeated(n) : QString();
}

QString LeMaquina()
{
    return ReadUserValue(QStringLiteral("Velmora"), QStringLiteral("Geral"),
                         QStringLiteral("Maquina"), QStringLiteral("0000"));
}

bool LinkPermitido(const QUrl &link)
{
    if (!link.isValid())
        return false;
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !link.host().isEmpty();
    return scheme == QLatin1String("mailto") && !link.path().isEmpty();
}

void Executar(const QString &target)
{
    const QUrl url(target.trimmed(), QUrl::TolerantMode);
    if (LinkPermitido(url))
        QDesktopServices::openUrl(url);
}

void AbreNoSistema(const QUrl &url, QWidget *parent, const QString &titulo)
{
    const QString alvo = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // The title and address are captured by value because the answer may come after this function
    // has returned.
    DesktopOpen::open(alvo, parent, [parent, titulo, url](const QString &motivo) {
        Dialogs::warning(
            parent, titulo,
            (url.isLocalFile()
                 ? QStringLiteral("Não foi possível abrir o arquivo:\n") +
                       QDir::toNativeSeparators(url.toLocalFile())
                 : QStringLiteral("Não foi possível abrir o endereço:\n") + url.toString()) +
                QStringLiteral("\n(") + motivo + QStringLiteral(")"));
    });
}

void Jpeg2Bmp(const QString &bitmapFile, const QString &jpegFile)
{
    QImageReader reader(jpegFile, "jpeg");
    const QImage image = reader.read();
    if (image.isNull())
        throw TecError(QStringLiteral("Não foi possível ler a imagem %1: %2")
                           .arg(jpegFile, reader.errorString()));
    // The format is named, so the target's extension does not decide it.
    if (!image.save(bitmapFile, "BMP"))
        throw TecError(QStringLiteral("Não foi possível gravar a imagem %1.").arg(bitmapFile));
}
