#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Calculadora;
}

// A desk calculator of four operations. Figures are kept as decimal numbers to ten places, so
// sums of money come out exact; the visor shows them with a decimal comma.
class MaquinaCalculadora
{
public:
    // One key: a digit, ",", "+", "-", "*", "/", "=", "C" (all), "E" (the entry), "<" (the last
    // digit) or "~" (the sign). Any other key changes nothing.
    void tecla(QChar c);
    QString visor() const;
    // The pending operation ("12,5 +"), empty when none.
    QString operacao() const;
    bool erro() const { return m_erro; }

private:
    void aplica();

    QString m_entrada = QStringLiteral("0"); // what is being typed, with "." for the decimals
    long double m_acumulado = 0;
    QChar m_operador;
    bool m_novaEntrada = true;
    bool m_erro = false;
};

// The browser's calculator, "TEC :: Calculadora": the keys on screen and on the keyboard.
class TCalculadora : public QDialog
{
    Q_OBJECT
public:
    explicit TCalculadora(QWidget *parent = nullptr);
    ~TCalculadora() override;

    void tecla(QChar c);
    QString Visor() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mostra();

    std::unique_ptr<Ui::Calculadora> ui;
    MaquinaCalculadora m_maquina;
};
