/*
 * Runs a worksheet's calculation and copies its outcome out of the live datasets into one
 * DadosEstimativa, so that reports and exports do not depend on a cursor's position.
 * CalculaEstimativa is the way in: it calculates first, copies the items, header and debits into
 * Linha rows, then adds the currency names and the footer. A Linha keeps its keys in lower case
 * and converts a value only when it is read. DocumentoDeTexto stands apart and turns a stored text
 * into a Qt document.
 */
#include "calculator/reports/DadosEstimativa.h"

#include "calculator/CalculoTrabalho.h"
#include "calculator/uDMCalculo.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/richtext/RtfReader.h"

#include <QLocale>
#include <QTextDocument>
#include <optional>

Linha::Linha(const QVariantMap &campos)
{
    // Names that differ only in case fall together here. The map is walked in key order, so of FOB
    // and fob the later one, fob, is kept.
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        m_campos.insert(it.key().toLower(), it.value());
}

Linha Linha::de(const Dataset &dataset)
{
    // Copies the row under the cursor: callers position the dataset first and may move it
    // afterwards without changing the result.
    Linha linha;
    for (const QString &nome : dataset.fieldNames())
        linha.m_campos.insert(nome.toLower(), dataset.field(nome).value());
    return linha;
}

double Linha::num(const QString &campo) const
{
    return Field(campo, valor(campo)).asFloat();
}

int Linha::inteiro(const QString &campo) const
{
    return int(Field(campo, valor(campo)).asInteger());
}

QString Linha::texto(const QString &campo) const
{
    return Field(campo, valor(campo)).asString();
}

calculo::Valor Linha::valores(const QString &prefixo) const
{
    // The fourth figure has no column to read and stays 0: "FOB" gives {FOBBR, FOBUSD, FOBME, 0}.
    return {num(prefixo + QStringLiteral("BR")), num(prefixo + QStringLiteral("USD")),
            num(prefixo + QStringLiteral("ME")), 0};
}

QVariantMap Linha::campos() const
{
    QVariantMap mapa;
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it)
        mapa.insert(it.key(), it.value());
    return mapa;
}

double DadosEstimativa::soma(const QString &coluna) const
{
    double total = 0;
    for (const Linha &item : itens)
        total += item.num(coluna);
    return total;
}

double DadosEstimativa::somaDebitos(const QString &coluna) const
{
    double total = 0;
    for (const Linha &debito : debitos)
        total += debito.num(coluna);
    return total;
}

calculo::Valor DadosEstimativa::parcelaSiscomex(const Linha &item) const
{
    // entrada is filled only by the multi-addition branch of CalculaEstimativa; for a single
    // addition it still has its default contents.
    return calculo::parcelaSiscomex(entrada, item.num(QStringLiteral("CIFBR")));
}

QString LeRodape(TdmCalculo &dm)
{
    return dm.dbt_Calc()
        .value(QStringLiteral("SELECT conteudo FROM `system` WHERE cod = ?"), {QStringLiteral("2")})
        .toString();
}

QString RodapeEstimativa(TdmCalculo &dm)
{
    // The optional tells "not read yet" from "read and empty", so an empty footer is not queried
    // again. If LeRodape throws, nothing is stored and the next call tries once more.
    static std::optional<QString> rodape;
    if (!rodape)
        rodape = LeRodape(dm);
    return *rodape;
}

DadosEstimativa CalculaEstimativa(TdmCalculo &dm, TipoPlanilha tipo)
{
    DadosEstimativa d;
    d.tipo = tipo;
    d.separadores = calculo::Separadores::de(QLocale());
    if (dm.tbPlanilhaAtu().isEmpty())
        throw TecError(QStringLiteral("Não há planilha aberta nesta estação."));

    calculo::Status status;
    if (tipo == TipoPlanilha::AdicaoUnica) {
        status = CalculoTrabalho::CalculaAdicaoUnica(dm).status;
        SqlDataset &itens = dm.tbItensAtu();
        for (itens.first(); !itens.eof(); itens.next())
            d.itens << Linha::de(itens);
        // These rows belong to dm and outlive this call, so the cursor is put back on the first
        // row instead of being left at the end.
        itens.first();
    } else {
        const std::unique_ptr<SqlDataset> itens = CalculoTrabalho::AbreItens(dm);
        CalculoTrabalho::Multiplas m = CalculoTrabalho::CalculaAdicoesMultiplas(dm, *itens);
        status = m.resultado.status;
        d.entrada = std::move(m.entrada);
        d.resumo = std::move(m.resumo);
        for (itens->first(); !itens->eof(); itens->next())
            d.itens << Linha::de(*itens);
    }
    // Tested after both branches: rows already copied from a calculation that did not run are
    // dropped with d when this throws.
    if (!status.calculado())
        throw TecError(CalculoTrabalho::Mensagem(status));

    d.cabecalho = Linha::de(dm.tbPlanilhaAtu());
    SqlDataset &debitos = dm.tbDiversosAtu();
    for (debitos.first(); !debitos.eof(); debitos.next())
        d.debitos << Linha::de(debitos);
    debitos.first();
    dm.BuscaDescMoeda(QString::fromUtf16(calculo::codigoDolar), d.descricaoDolar);
    // swift() reads the header, so this lookup has to come after cabecalho is set.
    if (!d.swift().isEmpty())
        dm.BuscaDescMoeda(d.swift(), d.descricaoMe);
    d.rodape = RodapeEstimativa(dm);
    return d;
}

std::shared_ptr<QTextDocument> DocumentoDeTexto(const QString &texto, double pontos)
{
    auto documento = std::make_shared<QTextDocument>();
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSizeF(pontos);
    documento->setDefaultFont(fonte);
    documento->setDocumentMargin(0);
    const QByteArray rtf = texto.toUtf8();
    if (RtfReader::isRtf(rtf))
        RtfReader::read(rtf, documento.get());
    else
        documento->setPlainText(texto);
    return documento;
}
