#pragma once

#include <QDialog>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace Ui {
class MoedasExp;
}
class QTextDocument;
class TMoedas;
class TOpcoesMoedas;

// The rates of the browser as a text document, a table of the chosen rows.
namespace MoedasExp {

// The document: in Arial 9, the publisher's name, "Cadastro de moedas - " and the title, an
// empty line, then a table of 7 columns ("MOEDA", "COD", "SWIFT", "PAÍS", "COTAÇÃO/REAL", "INÍCIO",
// "FINAL") with a heading row and one row per rate (rows as Moedas::Linhas gives them).
// `progresso` is told the number of each row as it is written.
std::unique_ptr<QTextDocument> Documento(const QString &titulo, const QList<QVariantMap> &linhas,
                                         const std::function<void(int linha)> &progresso = {});

// Writes the document as an OpenDocument text. The file is replaced only once the whole
// document is written. Throws TecError, with the reason, when it cannot be.
void Grava(const QTextDocument &documento, const QString &arquivo);

} // namespace MoedasExp

// The export window of the rate browser: which rows, then "Exportar" writes them as a text
// document under the name the user picks.
class TMoedasExp : public QDialog
{
    Q_OBJECT
public:
    explicit TMoedasExp(QWidget *parent = nullptr);
    ~TMoedasExp() override;

    // The browser whose rates and selection are exported; several selected rows choose
    // "Somente selecionadas" at once.
    void SetMoedas(TMoedas *browser);

    TOpcoesMoedas *Opcoes() const;

public slots:
    void imprimeClick();

private:
    void status(const QString &texto);

    std::unique_ptr<Ui::MoedasExp> ui;
    TMoedas *m_browser = nullptr;
};
