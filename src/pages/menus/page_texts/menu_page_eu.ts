<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="eu" sourcelanguage="es">
<context>
    <name>MenuPage</name>
    <message>
        <source>Precio</source>
        <translation>Prezioa</translation>
    </message>
    <message>
        <source>IVA incluido</source>
        <translation>BEZ barne</translation>
    </message>
    <message>
        <source>Incluye %1</source>
        <translation>%1 barne</translation>
    </message>
    <message>
        <source>%1 y %2</source>
        <translation>%1 eta %2</translation>
    </message>
    <message>
        <source>pan</source>
        <translation>ogia</translation>
    </message>
    <message>
        <source>bebida</source>
        <translation>edaria</translation>
    </message>
    <message>
        <source>postre</source>
        <translation>postrea</translation>
    </message>
    <message>
        <source>café</source>
        <translation>kafea</translation>
    </message>
    <message>
        <source>Alérgenos</source>
        <translation>Alergenoak</translation>
    </message>
    <message>
        <source>Gluten</source>
        <translation>Glutena duten zerealak</translation>
    </message>
    <message>
        <source>Crustáceos</source>
        <translation>Krustazeoak</translation>
    </message>
    <message>
        <source>Huevos</source>
        <translation>Arrautzak</translation>
    </message>
    <message>
        <source>Pescado</source>
        <translation>Arraina</translation>
    </message>
    <message>
        <source>Cacahuetes</source>
        <translation>Kakahueteak</translation>
    </message>
    <message>
        <source>Soja</source>
        <translation>Soja</translation>
    </message>
    <message>
        <source>Lácteos</source>
        <translation>Esnea</translation>
    </message>
    <message>
        <source>Frutos de cáscara</source>
        <translation>Fruitu lehorrak</translation>
    </message>
    <message>
        <source>Apio</source>
        <translation>Apioa</translation>
    </message>
    <message>
        <source>Mostaza</source>
        <translation>Ziapea</translation>
    </message>
    <message>
        <source>Sésamo</source>
        <translation>Sesamo haziak</translation>
    </message>
    <message>
        <source>Sulfitos</source>
        <translation>Sufre dioxidoa eta sulfitoak</translation>
    </message>
    <message>
        <source>Altramuces</source>
        <translation>Eskuntzak</translation>
    </message>
    <message>
        <source>Moluscos</source>
        <translation>Moluskuak</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>%1/%2 orrialdea</translation>
    </message>
    <message>
        <source>Menú del día</source>
        <translation>Eguneko menua</translation>
    </message>
    <message>
        <source>Escanea para ver la carta</source>
        <translation>Eskaneatu karta ikusteko</translation>
    </message>
</context>
</TS>
