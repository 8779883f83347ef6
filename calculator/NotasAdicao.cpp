/*
 * Opens a modal notes window for one tariff line, or a plain message when that line lists no notes
 * of the requested kind. The kind is first turned into a column, a table and two texts; the column
 * is then read from the tec row whose c matches. The list found there goes to the window, which
 * builds its text from the chosen table. All filling happens before the window is executed, so the
 * user first sees it complete.
 */
#include "calculator/NotasAdicao.h"

#include "browser/NotasAliquota.h"
#include "browser/OBS.h"
#include "calculator/Ampulheta.h"
#include "calculator/DataForm.h"
#include "calculator/Dravik.h"
#include "platform/Dialogs.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextEdit>

namespace NotasAdicao {

namespace {

// Holds pointers to string literals only, so copies are cheap and nothing needs freeing. The
// titles and messages contain accents and must be read as UTF-8.
struct Tipo
{
    const char *coluna; // the tariff line's list of note codes
    const char *tabela; // the note table
    const char *titulo;
    const char *semNotas;
};

Tipo tipo(Nota nota, Forma forma)
{
    // Secex breaks out to the return below the switch, so every path returns a value while the
    // switch still names each kind.
    switch (nota) {
    case Nota::II:
        return {"obsii", "ii",
                forma == Forma::EntradaAdicao ? "OBS do Imposto sobre Importação - II -  "
                                              : "OBS do Imposto sobre Importação - II  - ",
                "Não há observações de II para esta posição."};
    case Nota::IPI:
        return {"obsipi", "ipi", "OBS do Imposto sobre Produtos Industrializados - IPI -  ",
                "Não há observações de IPI para esta posição."};
    case Nota::PisCofins:
        return {"obspis", "pis", "OBS do PIS / COFINS - ",
                "Não há observações de Pis / Cofins para esta posição."};
    case Nota::ICMS:
        return {"obsicms", "icms", "OBS do ICMS  -  ",
                "Não há observações de ICMS para esta posição."};
    case Nota::Unidade:
        return {"obstau", "tau", "Tabela de Unidade de Medida  -  ",
                "Não há observações de Unidade de Medidas para esta posição."};
    case Nota::NVE:
        return {"obsnve", "nve", "OBS da Nomenclatura Valoração e Estatística - NVE  -  ",
                "Não há observações de NVE para esta posição."};
    case Nota::Secex:
        break;
    }
    return {"obssecex", "secex", "OBS do Tratamento Administrativo  -  ",
            "Não há observações de Tratamento Administrativo para esta posição."};
}

} // namespace

void Abre(QWidget *parent, dravik::Tdm1 &tarifa, Nota nota, const QVariant &c, const QString &ncm,
          Forma forma)
{
    const Tipo t = tipo(nota, forma);
    Connection &conexao = tarifa.dbt_tec();
    QSqlQuery linha = conexao.prepare(QStringLiteral("SELECT * FROM tec WHERE c = ?"));
    linha.addBindValue(c);
    conexao.exec(linha);
    const bool achou = linha.next();
    const QString lista = achou ? linha.value(QLatin1String(t.coluna)).toString() : QString();
    // A line that was not found, a null column and a one-character text all end here. Past this
    // point the row is known to exist, so conv can be read from it.
    if (lista.size() < 2) {
        Dialogs::information(parent, kTituloAplicacao, QString::fromUtf8(t.semNotas));
        return;
    }
    const QString conv = linha.value(QStringLiteral("conv")).toString().trimmed();
    TFOBS janela(tarifa, parent);
    {
        // The inner block ends this object's life before exec() starts waiting for the user;
        // without the block it would last as long as the window stays open.
        Ampulheta ampulheta;
        // The window's head shows the addition's tariff line.
        tarifa.LocalizaPosicao(ncm);
        tarifa.QTEC().locate(QStringLiteral("c"), c);
        const bool mostraConvergencia = nota == Nota::II && !conv.isEmpty();
        janela.MostrarPaineis(true, mostraConvergencia);
        if (mostraConvergencia) {
            QSqlQuery q =
                conexao.prepare(QStringLiteral("SELECT * FROM convergencia WHERE cod = ?"));
            q.addBindValue(conv);
            conexao.exec(q);
            QVariantList valores;
            // The first two columns are skipped; the rest pass on in table order. Without a
            // matching row the list stays empty and the panel is filled from that.
            if (q.next())
                for (int i = 2; i < q.record().count(); ++i)
                    valores << q.value(i);
            QStringList anos, taxas;
            NotasAliquota::AnosConvergencia(valores, anos, taxas);
            janela.PreencherConvergencia(anos, taxas);
        }
        // The NCM code is appended directly, which is why the titles end in blanks.
        janela.SetTitulo(QString::fromUtf8(t.titulo) + ncm);
        janela.RichEdit1()->clear();
        janela.MontarRTF(lista, QStringLiteral("obs"), QLatin1String(t.tabela));
    }
    janela.exec();
}

} // namespace NotasAdicao
