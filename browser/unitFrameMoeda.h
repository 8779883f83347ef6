#pragma once

#include <QVariantList>
#include <QWidget>
#include <memory>

namespace Ui {
class FrameMoedas;
}
class Connection;
class QComboBox;

// Three lists that choose one currency by code, name or SWIFT symbol: equal indexes name the
// same currency, and choosing an entry in one list chooses it in the other two. Index 0 is the
// entry for every currency ("000", "Todas as moedas", "---").
class TFrameMoedas : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameMoedas(QWidget *parent = nullptr);
    ~TFrameMoedas() override;

    QComboBox *ComboCodigo() const;
    QComboBox *ComboMoeda() const;
    QComboBox *ComboSwift() const;

    // Empties the lists, adds the entries for every currency, then one entry per row of the
    // query (columns code, name, symbol, its values bound in order); all three on index 0.
    // Throws TecError.
    void Carrega(Connection &db, const QString &sql, const QVariantList &valores = {});
    // The code of the chosen currency ("000" for every one).
    QString Codigo() const;
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    // The user chose an entry in one of the lists; the three are aligned already.
    void Escolhida(int index);

private:
    std::unique_ptr<Ui::FrameMoedas> ui;
};
