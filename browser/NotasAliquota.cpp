/*
 * Every opener builds a TFOBS, fills it from the current row of dm.QTEC() or from a query on
 * dbt_tec(), and runs it with exec(), so the call returns only once the user has closed the
 * window. A rate button goes through ListaDoBotao to one row of a fixed table, which AbrirNotas
 * turns into panels, title and text. The chapter notes and the NESH first check that there is
 * something to show and otherwise return false with the window never shown. Panels, title and text
 * must be set before exec(), because the first show completes the header and moves to the top of
 * the text.
 */
#include "browser/NotasAliquota.h"

#include "browser/DataForm.h"
#include "browser/OBS.h"
#include "platform/Dialogs.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCursor>
#include <QTextEdit>
#include <memory>

namespace NotasAliquota {

namespace {

// AbrirNotas joins title and position with nothing between them, so each title carries its own
// closing dash and blanks: ButtonCIDE on position 2710.12 gives "OBS do CIDE - 2710.12".
const Lista listas[] = {
    {"ButtonII", "obsii", "ii", "OBS do Imposto sobre Importação - II -  "},
    {"ButtonIPI", "obsipi", "ipi", "OBS do Imposto sobre Produtos Industrializados - IPI -  "},
    {"ButtonICMS", "obsicms", "icms", "OBS do ICMS  -  "},
    {"ButtonDUMPING", "obsdumping", "dumping", "OBS de Defesa Comercial  -  "},
    {"ButtonNVE", "obsnve", "nve", "OBS da Nomenclatura de Valoração e Estatística - "},
    {"ButtonGATT", "obsgatt", "gatt", "OBS do GATT/OMC  -  "},
    {"ButtonSGPC", "obssgpc", "sgpc", "OBS do SGPC  -  "},
    {"ButtonMercosul", "obsmercosul", "mercosul", "OBS do MERCOSUL  -  "},
    {"ButtonPIS", "obspis", "pis", "OBS do PIS/PASEP E COFINS - "},
    {"ButtonCIDE", "obscide", "cide", "OBS do CIDE - "},
    {"ButtonUM", "obstau", "tau", "OBS da Tabela de Unidade de Medida  -  "},
};

// A column the dataset lacks reads as an empty string, so callers treat a missing column and a
// blank one alike.
QString texto(const Dataset &ds, const char *campo)
{
    return ds.fieldIndex(QLatin1String(campo)) < 0 ? QString()
                                                   : ds.field(QLatin1String(campo)).asString();
}

// One notes window per opening, freed however the opening ends.
std::unique_ptr<TFOBS> novaJanela(Tdm1 &dm, QWidget *parent)
{
    return std::make_unique<TFOBS>(dm, parent);
}

// Fills the grid of rates by year for one code. When the code has no row, valores stays empty and
// the grid is left with zero columns.
void convergencia(Tdm1 &dm, const QString &conv, TFOBS &janela)
{
    QSqlQuery query =
        dm.dbt_tec().prepare(QStringLiteral("SELECT * FROM convergencia WHERE cod = ?"));
    query.addBindValue(conv);
    dm.dbt_tec().exec(query);
    QVariantList valores;
    if (query.next())
        for (int i = 2; i < query.record().count(); ++i)
            valores << query.value(i);
    QStringList anos, taxas;
    AnosConvergencia(valores, anos, taxas);
    janela.PreencherConvergencia(anos, taxas);
}

} // namespace

// The match is exact and case-sensitive. The pointer refers to the static table, so it stays valid
// for the whole run and is not the caller's to free.
const Lista *ListaDoBotao(const QString &botao)
{
    for (const Lista &lista : listas)
        if (botao == QLatin1String(lista.botao))
            return &lista;
    return nullptr;
}

// Both lists grow together, so entry n of one belongs to entry n of the other. The values "10",
// null, "12" give the years 1998 and 2000 with the rates "10" and "12".
void AnosConvergencia(const QVariantList &valores, QStringList &anos, QStringList &taxas)
{
    anos.clear();
    taxas.clear();
    // The last index taken is 18, the year 2016; a shorter row ends the loop sooner.
    for (int i = 0; i < 19 && i < valores.size(); ++i) {
        const QVariant &v = valores.at(i);
        if (v.isNull() || v.toString().trimmed().isEmpty())
            continue;
        // The year comes from the column index and not from the list size, so a skipped blank does
        // not shift the years after it.
        anos << QString::number(1998 + i);
        taxas << v.toString();
    }
}

void AbrirNotas(Tdm1 &dm, const Lista &lista, QWidget *parent)
{
    auto janela = novaJanela(dm, parent);
    const SqlDataset &qtec = dm.QTEC();
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor at the end of this block, also when a read throws, so the
        // wait cursor does not stay on over the modal window.
        const auto normal = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        const QString conv = texto(qtec, "conv").trimmed();
        // The grid belongs to the import tax button alone, and only to a line that has a
        // convergence code.
        const bool comConvergencia =
            QLatin1String(lista.botao) == QLatin1String("ButtonII") && !conv.isEmpty();
        janela->MostrarPaineis(true, comConvergencia);
        if (comConvergencia)
            convergencia(dm, conv, *janela);
        janela->SetTitulo(QString::fromUtf8(lista.titulo) + texto(qtec, "posicao"));
        // MontarRTF appends to the viewer, so it has to start empty.
        janela->RichEdit1()->clear();
        janela->MontarRTF(texto(qtec, lista.coluna), QStringLiteral("obs"),
                          QLatin1String(lista.tabela));
    }
    janela->exec();
}

// Opens on the first treatment that has codes, in the order secex, anvisa, mapa. With none of the
// three, the window still opens, with no treatment button and no text.
void AbrirTratamento(Tdm1 &dm, QWidget *parent)
{
    auto janela = novaJanela(dm, parent);
    const SqlDataset &qtec = dm.QTEC();
    const QString secex = texto(qtec, "obssecex").trimmed();
    const QString anvisa = texto(qtec, "tobsanvisa").trimmed();
    const QString mapa = texto(qtec, "tobsmapa").trimmed();
    janela->SetTitulo(QStringLiteral("OBS do Tratamento Administrativo  -  ") +
                      texto(qtec, "posicao"));
    janela->MostrarPaineis(true, false, true);
    // The second button depends on an "@" in the secex list, the same mark btnSiscomexClick passes
    // as its include filter.
    janela->MostrarBotoesTratamento(!secex.isEmpty(), secex.contains(QLatin1Char('@')),
                                    !anvisa.isEmpty(), !mapa.isEmpty());
    if (!secex.isEmpty()) {
        // The secex text is not loaded here: this flag makes FormShow load it at the first show,
        // while the other two branches load theirs at once.
        janela->SetSiscomex(true);
        // The button of the view being opened is disabled and the others enabled. It is found by
        // its object name, because the form's widgets are private to the window.
        janela->HabilitarBotoesTratamento(
            janela->findChild<QObject *>(QStringLiteral("BtnAnuentes")));
    } else if (!anvisa.isEmpty()) {
        janela->MontarRTF(texto(qtec, "tobsanvisa"), QStringLiteral("obs"),
                          QStringLiteral("anvisa"));
        janela->HabilitarBotoesTratamento(
            janela->findChild<QObject *>(QStringLiteral("btnAnvisa")));
    } else if (!mapa.isEmpty()) {
        janela->MontarRTF(texto(qtec, "tobsmapa"), QStringLiteral("obs"), QStringLiteral("mapa"));
        janela->HabilitarBotoesTratamento(janela->findChild<QObject *>(QStringLiteral("btnMapa")));
    }
    janela->exec();
}

bool AbrirNotasCapitulo(Tdm1 &dm, QWidget *parent)
{
    // The chapter is the first two characters of the position: 8471.30.12 gives 84.
    const QString capitulo = texto(dm.QTEC(), "posicao").left(2);
    QSqlQuery conta =
        dm.dbt_tec().prepare(QStringLiteral("SELECT COUNT(*) FROM notas WHERE capitulo = ?"));
    conta.addBindValue(capitulo);
    dm.dbt_tec().exec(conta);
    if (!conta.next() || conta.value(0).toInt() == 0) {
        Dialogs::information(parent, QStringLiteral("Notas"),
                             QStringLiteral("Não existe nota cadastrada para este capítulo."));
        return false;
    }
    auto janela = novaJanela(dm, parent);
    janela->MostrarPaineis(false);
    // The chapter itself is passed as the code, with capitulo as the key field in place of the
    // default one.
    janela->MontarRTF(capitulo, QStringLiteral("descricao"), QStringLiteral("notas"),
                      QStringLiteral("capitulo"));
    janela->SetTitulo(QStringLiteral("NOTA DO CAPÍTULO ") + capitulo);
    janela->UsarImprime2();
    janela->exec();
    return true;
}

namespace {

// With an empty table the window still opens, showing the title over a blank text.
void abreTexto(Tdm1 &dm, const QString &tabela, const QString &titulo, QWidget *parent)
{
    // Only the two fixed tables of the Harmonized System's texts come here.
    QSqlQuery query = dm.dbt_tec().prepare(
        QStringLiteral("SELECT descricao FROM %1 ORDER BY COD LIMIT 1").arg(tabela));
    dm.dbt_tec().exec(query);
    auto janela = novaJanela(dm, parent);
    janela->MostrarPaineis(false);
    if (query.next()) {
        QTextCursor cursor(janela->RichEdit1()->document());
        NotasTEC::InserirNota(cursor, query.value(0).toString());
    }
    janela->SetTitulo(titulo);
    janela->UsarImprime2();
    janela->exec();
}

} // namespace

void AbrirSumario(Tdm1 &dm, QWidget *parent)
{
    abreTexto(dm, QStringLiteral("sumario"), QStringLiteral("SUMÁRIO"), parent);
}

void AbrirRegras(Tdm1 &dm, QWidget *parent)
{
    abreTexto(dm, QStringLiteral("regras"), QStringLiteral("REGRAS PARA INTERPRETAÇÃO DO SH"),
              parent);
}

bool AbrirNesh(Tdm1 &dm, QWidget *parent)
{
    // The window is built before the check because CarregarNesh runs the query on the window's own
    // dataset. When nothing is found, the unique_ptr frees it unshown.
    auto janela = novaJanela(dm, parent);
    if (!janela->CarregarNesh(texto(dm.QTEC(), "posicao"))) {
        Dialogs::information(parent, QStringLiteral("NESH"),
                             QStringLiteral("Não existe NESH cadastrada para esta posição."));
        return false;
    }
    janela->MostrarPaineis(true);
    janela->SetTitulo(QStringLiteral("NESH - NOTAS EXPLICATIVAS DO SISTEMA HARMONIZADO"));
    janela->UsarImprime2();
    janela->exec();
    return true;
}

} // namespace NotasAliquota
