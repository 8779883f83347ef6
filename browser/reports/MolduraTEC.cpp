/*
 * Lays out the frame that band reports share and sends them to the preview or to mail. A report
 * starts with Monta, whose returned title band goes on to ListaDePosicoes or takes a caller's own
 * columns. Mostra and EnviaEmail each call prepare before they take the pages with sharedPages.
 */
#include "browser/reports/MolduraTEC.h"

#include "browser/ArquivosTEC.h"
#include "browser/RelTEC.h"
#include "browser/reports/RepTEC.h"
#include "common/DataModuleEmail.h"
#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QImage>
#include <optional>

namespace MolduraTEC {

using report::Band;
using report::BandType;
using report::Element;

QImage Logo()
{
    // A missing or unreadable file gives a null QImage, not an error, and that picks the built-in
    // picture.
    QImage logo(GetTecFolder() + QStringLiteral("logo.bmp"));
    return logo.isNull() ? ImgLogo() : logo;
}

QString DataDOU(Connection &db)
{
    static std::optional<QString> data;
    // The optional tells "not yet read" from "read but empty", so even an empty date is queried
    // once. A row changed later shows after a restart.
    if (!data)
        data = db.value(QStringLiteral("SELECT conteudo FROM system WHERE cod = 6")).toString();
    return *data;
}

Band &Monta(report::Report &r, Connection &db, const QString &titulo, bool comTotal)
{
    Band &cabecalho = r.addBand(BandType::PageHeader, 22);
    cabecalho.addImage(QStringLiteral("QRImage1"), QRectF(0, 0, 40, 20), Logo(), true);
    // Starts at 100 mm and is 190 - 100 = 90 mm wide, so it ends at the right edge of the printed
    // area.
    Element &pagina = cabecalho.addPageNumber(
        QStringLiteral("pagina"), QRectF(100, 2, Largura - 100, 6),
        comTotal ? QString::fromUtf8("Página %1 de %2") : QString::fromUtf8("Página %1"));
    pagina.alignment = Qt::AlignRight | Qt::AlignVCenter;
    pagina.font.pointSize = 8;

    Band &titulos = r.addBand(BandType::Title, 16);
    Element &t = titulos.addLabel(QStringLiteral("titulo"), QRectF(0, 0, Largura, 8), titulo);
    t.alignment = Qt::AlignCenter;
    t.font.bold = true;
    t.font.pointSize = 14;
    titulos.addLabel(QStringLiteral("QRLabel4"), QRectF(0, 9, 110, 6),
                     QString::fromUtf8("Atualizado até o D.O.U. ") + DataDOU(db));
    titulos
        .addLabel(QStringLiteral("QRLabel5"), QRectF(110, 9, Largura - 110, 6),
                  QStringLiteral("Emitido em  ") +
                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
        .alignment = Qt::AlignRight | Qt::AlignVCenter;

    Band &rodape = r.addBand(BandType::PageFooter, 8);
    rodape.addLine(QStringLiteral("QRShape2"), QPointF(0, 0.5), QPointF(Largura, 0.5));
    rodape.addLabel(QStringLiteral("rodape"), QRectF(0, 1, Largura, 5), RepTEC::TextoRodape(db))
        .font.pointSize = 7;
    return titulos;
}

void ListaDePosicoes(report::Report &r, Band &titulo)
{
    // The column headings print on the first page only, under the title.
    Band &colunas = titulo.addChild(7);
    // Both offsets are doubles because the braces need one pair type; they repeat the x of the two
    // fields below, 0 and 25, and have to change with them.
    for (const auto &[texto, x] : {std::pair{"NCM", 0.0}, std::pair{"DESCRIÇÃO", 25.0}}) {
        Element &e = colunas.addLabel(QString(), QRectF(x, 0, 60, 6), QString::fromUtf8(texto));
        e.font.bold = true;
        e.font.pointSize = 9;
    }
    colunas.addLine(QStringLiteral("linhaTitulo"), QPointF(0, 6.5), QPointF(Largura, 6.5));

    Band &detalhe = r.addBand(BandType::Detail, 6);
    detalhe.addField(QStringLiteral("posicao"), QRectF(0, 0.5, 24, 5), QStringLiteral("posicao"))
        .font.pointSize = 9;
    Element &descricao = detalhe.addField(
        QStringLiteral("descricao"), QRectF(25, 0.5, Largura - 25, 5), QStringLiteral("descricao"));
    descricao.font.pointSize = 9;
    descricao.wordWrap = true;
    // A wrapped description needs more than one line's height; the line goes with the band's
    // bottom instead of cutting through the text at 5.8 mm.
    detalhe.addLine(QStringLiteral("linha"), QPointF(0, 5.8), QPointF(Largura, 5.8)).followsBottom =
        true;
}

void Mostra(report::Report &r, QWidget *parent, const QAbstractItemModel *linhas,
            const QString &titulo)
{
    r.prepare();
    TRelTEC::MostraPreviewBanda(r.sharedPages(), parent, linhas, titulo);
}

bool EnviaEmail(report::Report &r, const QString &assunto)
{
    QMarginsF margens = r.margins();
    margens.setTop(0);
    margens.setBottom(0);
    margens.setLeft(10);
    // The new margins change the layout, so they are set before prepare; they stay on `r` after
    // the mail is sent.
    r.setMargins(margens);
    r.prepare();
    TDMEmail local;
    TDMEmail &mail = DMEmail ? *DMEmail : local;
    mail.Export1.setReport(r.sharedPages());
    mail.Setsubject(assunto);
    return mail.EnviaEmail();
}

} // namespace MolduraTEC
