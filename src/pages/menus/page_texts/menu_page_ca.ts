<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ca" sourcelanguage="es">
<context>
    <name>MenuPage</name>
    <message>
        <source>Precio</source>
        <translation>Preu</translation>
    </message>
    <message>
        <source>IVA incluido</source>
        <translation>IVA inclòs</translation>
    </message>
    <message>
        <source>Incluye %1</source>
        <translation>Inclou %1</translation>
    </message>
    <message>
        <source>%1 y %2</source>
        <translation>%1 i %2</translation>
    </message>
    <message>
        <source>pan</source>
        <translation>pa</translation>
    </message>
    <message>
        <source>bebida</source>
        <translation>beguda</translation>
    </message>
    <message>
        <source>postre</source>
        <translation>postres</translation>
    </message>
    <message>
        <source>café</source>
        <translation>cafè</translation>
    </message>
    <message>
        <source>Alérgenos</source>
        <translation>Al·lèrgens</translation>
    </message>
    <message>
        <source>Gluten</source>
        <translation>Cereals que contenen gluten</translation>
    </message>
    <message>
        <source>Crustáceos</source>
        <translation>Crustacis</translation>
    </message>
    <message>
        <source>Huevos</source>
        <translation>Ous</translation>
    </message>
    <message>
        <source>Pescado</source>
        <translation>Peix</translation>
    </message>
    <message>
        <source>Cacahuetes</source>
        <translation>Cacauets</translation>
    </message>
    <message>
        <source>Soja</source>
        <translation>Soia</translation>
    </message>
    <message>
        <source>Lácteos</source>
        <translation>Llet</translation>
    </message>
    <message>
        <source>Frutos de cáscara</source>
        <translation>Fruits de closca</translation>
    </message>
    <message>
        <source>Apio</source>
        <translation>Api</translation>
    </message>
    <message>
        <source>Mostaza</source>
        <translation>Mostassa</translation>
    </message>
    <message>
        <source>Sésamo</source>
        <translation>Grans de sèsam</translation>
    </message>
    <message>
        <source>Sulfitos</source>
        <translation>Diòxid de sofre i sulfits</translation>
    </message>
    <message>
        <source>Altramuces</source>
        <translation>Tramussos</translation>
    </message>
    <message>
        <source>Moluscos</source>
        <translation>Mol·luscs</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Pàgina %1 de %2</translation>
    </message>
    <message>
        <source>Menú del día</source>
        <translation>Menú del dia</translation>
    </message>
    <message>
        <source>Escanea para ver la carta</source>
        <translation>Escaneja per veure la carta</translation>
    </message>
</context>
</TS>
