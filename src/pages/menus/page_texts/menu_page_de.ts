<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="es">
<context>
    <name>MenuPage</name>
    <message>
        <source>Precio</source>
        <translation>Preis</translation>
    </message>
    <message>
        <source>IVA incluido</source>
        <translation>inkl. MwSt.</translation>
    </message>
    <message>
        <source>Incluye %1</source>
        <translation>Inklusive %1</translation>
    </message>
    <message>
        <source>%1 y %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>pan</source>
        <translation>Brot</translation>
    </message>
    <message>
        <source>bebida</source>
        <translation>Getränk</translation>
    </message>
    <message>
        <source>postre</source>
        <translation>Nachtisch</translation>
    </message>
    <message>
        <source>café</source>
        <translation>Kaffee</translation>
    </message>
    <message>
        <source>Alérgenos</source>
        <translation>Allergene</translation>
    </message>
    <message>
        <source>Gluten</source>
        <translation>Glutenhaltiges Getreide</translation>
    </message>
    <message>
        <source>Crustáceos</source>
        <translation>Krebstiere</translation>
    </message>
    <message>
        <source>Huevos</source>
        <translation>Eier</translation>
    </message>
    <message>
        <source>Pescado</source>
        <translation>Fische</translation>
    </message>
    <message>
        <source>Cacahuetes</source>
        <translation>Erdnüsse</translation>
    </message>
    <message>
        <source>Soja</source>
        <translation>Sojabohnen</translation>
    </message>
    <message>
        <source>Lácteos</source>
        <translation>Milch</translation>
    </message>
    <message>
        <source>Frutos de cáscara</source>
        <translation>Schalenfrüchte</translation>
    </message>
    <message>
        <source>Apio</source>
        <translation>Sellerie</translation>
    </message>
    <message>
        <source>Mostaza</source>
        <translation>Senf</translation>
    </message>
    <message>
        <source>Sésamo</source>
        <translation>Sesamsamen</translation>
    </message>
    <message>
        <source>Sulfitos</source>
        <translation>Schwefeldioxid und Sulphite</translation>
    </message>
    <message>
        <source>Altramuces</source>
        <translation>Lupinen</translation>
    </message>
    <message>
        <source>Moluscos</source>
        <translation>Weichtiere</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>Menú del día</source>
        <translation>Tagesmenü</translation>
    </message>
    <message>
        <source>Escanea para ver la carta</source>
        <translation>Scannen, um die Speisekarte zu sehen</translation>
    </message>
</context>
</TS>
