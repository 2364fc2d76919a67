<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="es">
<context>
    <name>MenuPage</name>
    <message>
        <source>Precio</source>
        <translation>Prix</translation>
    </message>
    <message>
        <source>IVA incluido</source>
        <translation>TVA comprise</translation>
    </message>
    <message>
        <source>Incluye %1</source>
        <translation>Inclus : %1</translation>
    </message>
    <message>
        <source>%1 y %2</source>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>pan</source>
        <translation>pain</translation>
    </message>
    <message>
        <source>bebida</source>
        <translation>boisson</translation>
    </message>
    <message>
        <source>postre</source>
        <translation>dessert</translation>
    </message>
    <message>
        <source>café</source>
        <translation>café</translation>
    </message>
    <message>
        <source>Alérgenos</source>
        <translation>Allergènes</translation>
    </message>
    <message>
        <source>Gluten</source>
        <translation>Céréales contenant du gluten</translation>
    </message>
    <message>
        <source>Crustáceos</source>
        <translation>Crustacés</translation>
    </message>
    <message>
        <source>Huevos</source>
        <translation>Œufs</translation>
    </message>
    <message>
        <source>Pescado</source>
        <translation>Poissons</translation>
    </message>
    <message>
        <source>Cacahuetes</source>
        <translation>Arachides</translation>
    </message>
    <message>
        <source>Soja</source>
        <translation>Soja</translation>
    </message>
    <message>
        <source>Lácteos</source>
        <translation>Lait</translation>
    </message>
    <message>
        <source>Frutos de cáscara</source>
        <translation>Fruits à coque</translation>
    </message>
    <message>
        <source>Apio</source>
        <translation>Céleri</translation>
    </message>
    <message>
        <source>Mostaza</source>
        <translation>Moutarde</translation>
    </message>
    <message>
        <source>Sésamo</source>
        <translation>Graines de sésame</translation>
    </message>
    <message>
        <source>Sulfitos</source>
        <translation>Anhydride sulfureux et sulfites</translation>
    </message>
    <message>
        <source>Altramuces</source>
        <translation>Lupin</translation>
    </message>
    <message>
        <source>Moluscos</source>
        <translation>Mollusques</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 sur %2</translation>
    </message>
    <message>
        <source>Menú del día</source>
        <translation>Menu du jour</translation>
    </message>
    <message>
        <source>Escanea para ver la carta</source>
        <translation>Scannez pour voir la carte</translation>
    </message>
</context>
</TS>
