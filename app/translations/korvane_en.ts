<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>QFileDialog</name>
    <message>
        <source>%1
Directory not found.
Please verify the correct directory name was given.</source>
        <translation>%1
Directory not found.
Please verify the correct directory name was given.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>TMessages</name>
    <message>
        <source>There is no symbol to save: nothing has been encoded yet</source>
        <translation>There is no symbol to save: nothing has been encoded yet</translation>
    </message>
    <message>
        <source>The metafile is too large for an EMF file</source>
        <translation>The metafile is too large for an EMF file</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>No free name for a temporary file in its folder</source>
        <translation>No free name for a temporary file in its folder</translation>
    </message>
    <message>
        <source>No program is reading from the pipe</source>
        <translation>No program is reading from the pipe</translation>
    </message>
    <message>
        <source>Symbolic link of another user in a shared folder</source>
        <translation>Symbolic link of another user in a shared folder</translation>
    </message>
    <message>
        <source>File of another user in a shared folder</source>
        <translation>File of another user in a shared folder</translation>
    </message>
    <message>
        <source>Not open for writing</source>
        <translation>Not open for writing</translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <comment>the last two items of a list</comment>
        <translation>%1 or %2</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>Too many open files in system</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Cannot allocate memory</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>Text file busy</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>Invalid cross-device link</translation>
    </message>
    <message>
        <source>Cannot save %1: the file name has no extension; use %2</source>
        <translation>Cannot save %1: the file name has no extension; use %2</translation>
    </message>
    <message>
        <source>Cannot save %1: unsupported file extension %2; use %3</source>
        <translation>Cannot save %1: unsupported file extension %2; use %3</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>There is not enough memory for this picture</source>
        <translation>There is not enough memory for this picture</translation>
    </message>
    <message>
        <source>Cannot make the JPEG picture: %1</source>
        <translation>Cannot make the JPEG picture: %1</translation>
    </message>
    <message>
        <source>Cannot make the PNG picture: %1</source>
        <translation>Cannot make the PNG picture: %1</translation>
    </message>
</context>
<context>
    <name>TPictureOpener</name>
    <message>
        <source>Opening &quot;%1&quot;…</source>
        <translation>Opening &quot;%1&quot;…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Reading the picture…</source>
        <translation>Reading the picture…</translation>
    </message>
</context>
<context>
    <name>TPictureReading</name>
    <message>
        <source>No QR Code was found in the picture.</source>
        <translation>No QR Code was found in the picture.</translation>
    </message>
    <message>
        <source>Pictures (*.png *.bmp *.jpg *.jpeg)</source>
        <translation>Pictures (*.png *.bmp *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <translation>Cannot open &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The QR Code reader (libzbar0) is not installed</source>
        <translation>The QR Code reader (libzbar0) is not installed</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is not a regular file</source>
        <translation>Cannot open &quot;%1&quot;: it is not a regular file</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is neither a PNG, BMP or JPEG picture nor a text file in UTF-8</source>
        <translation>Cannot open &quot;%1&quot;: it is neither a PNG, BMP or JPEG picture nor a text file in UTF-8</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is empty</source>
        <translation>&quot;%1&quot; is empty</translation>
    </message>
    <message>
        <source>it has more than %1 pixels (%2 × %2) or a side of more than %3, the most read</source>
        <translation>it has more than %1 pixels (%2 × %2) or a side of more than %3, the most read</translation>
    </message>
    <message>
        <source>it is not a PNG, BMP or JPEG picture</source>
        <translation>it is not a PNG, BMP or JPEG picture</translation>
    </message>
    <message>
        <source>the picture has no pixels</source>
        <translation>the picture has no pixels</translation>
    </message>
    <message>
        <source>decoding the JPEG picture would take more than the %1 MiB of memory allowed</source>
        <translation>decoding the JPEG picture would take more than the %1 MiB of memory allowed</translation>
    </message>
    <message>
        <source>the JPEG picture has more than %1 scans, the most read</source>
        <translation>the JPEG picture has more than %1 scans, the most read</translation>
    </message>
    <message>
        <source>it is damaged or of a kind that cannot be read (%1)</source>
        <translation>it is damaged or of a kind that cannot be read (%1)</translation>
    </message>
    <message numerus="yes">
        <source>The picture holds %1 QR Code symbols: the first %2 were taken, %n left out.</source>
        <translation>
            <numerusform>The picture holds %1 QR Code symbols: the first %2 were taken, %n left out.</numerusform>
            <numerusform>The picture holds %1 QR Code symbols: the first %2 were taken, %n left out.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot read %1: reading took longer than %2 s, the most a picture may take</source>
        <translation>Cannot read %1: reading took longer than %2 s, the most a picture may take</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: it is larger than %2 MiB, the most read as a picture</source>
        <translation>Cannot read %1: it is larger than %2 MiB, the most read as a picture</translation>
    </message>
    <message>
        <source>Cannot read %1: there is not enough memory</source>
        <translation>Cannot read %1: there is not enough memory</translation>
    </message>
    <message>
        <source>the picture</source>
        <translation>the picture</translation>
    </message>
</context>
<context>
    <name>TPrintDialogs</name>
    <message>
        <source>A symbol of %1 mm with its quiet zone does not fit on the paper (%2 × %3 mm). The largest that fits is %4 mm.</source>
        <translation>A symbol of %1 mm with its quiet zone does not fit on the paper (%2 × %3 mm). The largest that fits is %4 mm.</translation>
    </message>
    <message>
        <source>Print at %1 mm</source>
        <translation>Print at %1 mm</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>Size with the quiet zone:</source>
        <translation>Size with the quiet zone:</translation>
    </message>
    <message>
        <source>Sheet of labels</source>
        <translation>Sheet of labels</translation>
    </message>
    <message>
        <source>Columns × rows:</source>
        <translation>Columns × rows:</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>Rows</translation>
    </message>
</context>
<context>
    <name>TSaveRunner</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TSymbolStatus</name>
    <message>
        <source>digits</source>
        <translation>digits</translation>
    </message>
    <message>
        <source>letters and digits</source>
        <translation>letters and digits</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>version %1 · %2×%2 · mask %3 · %4 %5 of %6</source>
        <translation>version %1 · %2×%2 · mask %3 · %4 %5 of %6</translation>
    </message>
    <message>
        <source>the symbol is light on a dark background</source>
        <translation>the symbol is light on a dark background</translation>
    </message>
    <message>
        <source>the contrast is low (%1:1)</source>
        <translation>the contrast is low (%1:1)</translation>
    </message>
    <message>
        <source>%1: many readers cannot read such a symbol.</source>
        <translation>%1: many readers cannot read such a symbol.</translation>
    </message>
    <message>
        <source>; </source>
        <translation>; </translation>
    </message>
    <message>
        <source>bits</source>
        <translation>bits</translation>
    </message>
    <message>
        <source> · segments: %1</source>
        <translation> · segments: %1</translation>
    </message>
    <message>
        <source>ECI %1</source>
        <translation>ECI %1</translation>
    </message>
    <message>
        <source>digits %1</source>
        <translation>digits %1</translation>
    </message>
    <message>
        <source>letters and digits %1</source>
        <translation>letters and digits %1</translation>
    </message>
    <message>
        <source>kanji %1</source>
        <translation>kanji %1</translation>
    </message>
    <message>
        <source>bytes %1</source>
        <translation>bytes %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%n character(s) left out or replaced</source>
        <translation>
            <numerusform>%n character left out or replaced</numerusform>
            <numerusform>%n characters left out or replaced</numerusform>
        </translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>version %1</translation>
    </message>
    <message>
        <source>does not fit: %1 %2, %3 holds %4</source>
        <translation>does not fit: %1 %2, %3 holds %4</translation>
    </message>
    <message>
        <source>M%1 has no level %2</source>
        <translation>M%1 has no level %2</translation>
    </message>
    <message>
        <source>does not fit: %1 over %2, %3 holds %4</source>
        <translation>does not fit: %1 over %2, %3 holds %4</translation>
    </message>
    <message>
        <source>there is no quiet zone</source>
        <translation>there is no quiet zone</translation>
    </message>
</context>
<context>
    <name>korvane::THistoryDialog</name>
    <message>
        <source>&amp;Keep the texts that are saved, copied or printed</source>
        <translation>&amp;Keep the texts that are saved, copied or printed</translation>
    </message>
    <message>
        <source>&amp;Start with the last of them</source>
        <translation>&amp;Start with the last of them</translation>
    </message>
    <message>
        <source>C&amp;lear History</source>
        <translation>C&amp;lear History</translation>
    </message>
    <message>
        <source>&amp;Use</source>
        <translation>&amp;Use</translation>
    </message>
    <message>
        <source>History</source>
        <translation>History</translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation>&amp;Find:</translation>
    </message>
    <message>
        <source>Words of the text</source>
        <translation>Words of the text</translation>
    </message>
    <message>
        <source>Texts, newest first</source>
        <translation>Texts, newest first</translation>
    </message>
</context>
<context>
    <name>korvane::TReadabilityMark</name>
    <message>
        <source>Whether a QR Code reader reads the symbol as it would be saved</source>
        <translation>Whether a QR Code reader reads the symbol as it would be saved</translation>
    </message>
    <message>
        <source>Readability</source>
        <translation>Readability</translation>
    </message>
    <message>
        <source>not readable</source>
        <translation>not readable</translation>
    </message>
    <message>
        <source>readable</source>
        <translation>readable</translation>
    </message>
</context>
<context>
    <name>korvane::TScreenArea</name>
    <message>
        <source>Drag over the QR Code symbols to read them; Enter takes the whole screen, Esc gives up.</source>
        <translation>Drag over the QR Code symbols to read them; Enter takes the whole screen, Esc gives up.</translation>
    </message>
</context>
<context>
    <name>korvane::TScreenScan</name>
    <message>
        <source>The screen cannot be read here: scanning needs an X11 session, or a desktop with a screenshot portal (xdg-desktop-portal) under Wayland.</source>
        <translation>The screen cannot be read here: scanning needs an X11 session, or a desktop with a screenshot portal (xdg-desktop-portal) under Wayland.</translation>
    </message>
    <message>
        <source>The desktop&apos;s screenshot portal took no picture.</source>
        <translation>The desktop&apos;s screenshot portal took no picture.</translation>
    </message>
</context>
<context>
    <name>korvane::TTemplateDialog</name>
    <message>
        <source>Wi-Fi Network...</source>
        <translation>Wi-Fi Network...</translation>
    </message>
    <message>
        <source>Contact (vCard)...</source>
        <translation>Contact (vCard)...</translation>
    </message>
    <message>
        <source>Contact (MeCard)...</source>
        <translation>Contact (MeCard)...</translation>
    </message>
    <message>
        <source>E-mail...</source>
        <translation>E-mail...</translation>
    </message>
    <message>
        <source>Phone Call...</source>
        <translation>Phone Call...</translation>
    </message>
    <message>
        <source>Text Message (SMS)...</source>
        <translation>Text Message (SMS)...</translation>
    </message>
    <message>
        <source>Place on a Map...</source>
        <translation>Place on a Map...</translation>
    </message>
    <message>
        <source>Calendar Event...</source>
        <translation>Calendar Event...</translation>
    </message>
    <message>
        <source>Network name (SSID):</source>
        <translation>Network name (SSID):</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>WPA/WPA2/WPA3</source>
        <translation>WPA/WPA2/WPA3</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Security:</translation>
    </message>
    <message>
        <source>Hidden network</source>
        <translation>Hidden network</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Phones (one a line):</source>
        <translation>Phones (one a line):</translation>
    </message>
    <message>
        <source>E-mail addresses (one a line):</source>
        <translation>E-mail addresses (one a line):</translation>
    </message>
    <message>
        <source>Organisation:</source>
        <translation>Organisation:</translation>
    </message>
    <message>
        <source>Job title:</source>
        <translation>Job title:</translation>
    </message>
    <message>
        <source>Web address:</source>
        <translation>Web address:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Note:</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>E-mail address:</source>
        <translation>E-mail address:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Subject:</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>Message:</translation>
    </message>
    <message>
        <source>Phone number:</source>
        <translation>Phone number:</translation>
    </message>
    <message>
        <source>Latitude:</source>
        <translation>Latitude:</translation>
    </message>
    <message>
        <source>Longitude:</source>
        <translation>Longitude:</translation>
    </message>
    <message>
        <source>Altitude, m (optional):</source>
        <translation>Altitude, m (optional):</translation>
    </message>
    <message>
        <source>YYYY-MM-DD or YYYY-MM-DD HH:MM</source>
        <translation>YYYY-MM-DD or YYYY-MM-DD HH:MM</translation>
    </message>
    <message>
        <source>Event:</source>
        <translation>Event:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>End:</translation>
    </message>
    <message>
        <source>Place:</source>
        <translation>Place:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>Check the field &quot;%1&quot;: this value cannot go into the template.</source>
        <translation>Check the field &quot;%1&quot;: this value cannot go into the template.</translation>
    </message>
    <message>
        <source>These values cannot go into the template.</source>
        <translation>These values cannot go into the template.</translation>
    </message>
    <message>
        <source>The text would be %1 characters long; the symbol takes at most %2.</source>
        <translation>The text would be %1 characters long; the symbol takes at most %2.</translation>
    </message>
    <message>
        <source>Te&amp;mplate</source>
        <translation>Te&amp;mplate</translation>
    </message>
</context>
<context>
    <name>korvane::TfrmMain</name>
    <message>
        <source>QR Code preview</source>
        <translation>QR Code preview</translation>
    </message>
    <message>
        <source>Ctrl+C copies the picture</source>
        <translation>Ctrl+C copies the picture</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;…</source>
        <translation>Saving &quot;%1&quot;…</translation>
    </message>
    <message>
        <source>L (7 %)</source>
        <translation>L (7 %)</translation>
    </message>
    <message>
        <source>M (15 %)</source>
        <translation>M (15 %)</translation>
    </message>
    <message>
        <source>Q (25 %)</source>
        <translation>Q (25 %)</translation>
    </message>
    <message>
        <source>H (30 %)</source>
        <translation>H (30 %)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Digits</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>Letters and digits</source>
        <translation>Letters and digits</translation>
    </message>
    <message>
        <source>ISO-8859-1</source>
        <translation>ISO-8859-1</translation>
    </message>
    <message>
        <source>UTF-8 with byte-order mark</source>
        <translation>UTF-8 with byte-order mark</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>URL form</source>
        <translation>URL form</translation>
    </message>
    <message>
        <source>Windows-1251</source>
        <translation>Windows-1251</translation>
    </message>
    <message>
        <source>Smallest symbol</source>
        <translation>Smallest symbol</translation>
    </message>
    <message>
        <source>UTF-8 (ECI)</source>
        <translation>UTF-8 (ECI)</translation>
    </message>
    <message>
        <source>Windows-1251 (ECI)</source>
        <translation>Windows-1251 (ECI)</translation>
    </message>
    <message>
        <source>About Korvane</source>
        <translation>About Korvane</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Korvane %1&lt;/h3&gt;&lt;p&gt;A QR Code generator: type a text, see its symbol, save it as a picture, copy, drag or print it.&lt;/p&gt;&lt;p&gt;Released under the MIT licence.&lt;/p&gt;&lt;p&gt;Built with Qt %2 (running with Qt %3), libpng, libjpeg (interface 62) and zlib.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Korvane %1&lt;/h3&gt;&lt;p&gt;A QR Code generator: type a text, see its symbol, save it as a picture, copy, drag or print it.&lt;/p&gt;&lt;p&gt;Released under the MIT licence.&lt;/p&gt;&lt;p&gt;Built with Qt %2 (running with Qt %3), libpng, libjpeg (interface 62) and zlib.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Dots</source>
        <translation>&amp;Dots</translation>
    </message>
    <message>
        <source>Colour of the dark modules</source>
        <translation>Colour of the dark modules</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Back</translation>
    </message>
    <message>
        <source>Colour of the background (PNG and SVG may be transparent)</source>
        <translation>Colour of the background (PNG and SVG may be transparent)</translation>
    </message>
    <message>
        <source>Colour of the background</source>
        <translation>Colour of the background</translation>
    </message>
    <message>
        <source>Text of the symbol</source>
        <translation>Text of the symbol</translation>
    </message>
    <message>
        <source>Out of date: the text does not fit</source>
        <translation>Out of date: the text does not fit</translation>
    </message>
    <message>
        <source>The settings cannot be kept: &quot;%1&quot; cannot be written. The window goes on with them, but the next start will not have them.</source>
        <translation>The settings cannot be kept: &quot;%1&quot; cannot be written. The window goes on with them, but the next start will not have them.</translation>
    </message>
    <message>
        <source>Restore every setting to its default? The text stays as it is.</source>
        <translation>Restore every setting to its default? The text stays as it is.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>%1 cannot keep a transparent background: the file gets the background over white. %2 keep it.</source>
        <translation>%1 cannot keep a transparent background: the file gets the background over white. %2 keep it.</translation>
    </message>
    <message>
        <source>Save over White</source>
        <translation>Save over White</translation>
    </message>
    <message>
        <source>Open Picture</source>
        <translation>Open Picture</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>&amp;Save...</translation>
    </message>
    <message>
        <source>Dot si&amp;ze</source>
        <translation>Dot si&amp;ze</translation>
    </message>
    <message>
        <source>&amp;Quiet zone</source>
        <translation>&amp;Quiet zone</translation>
    </message>
    <message>
        <source>Corner &amp;line</source>
        <translation>Corner &amp;line</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>&amp;Version:</translation>
    </message>
    <message>
        <source>&amp;Mask:</source>
        <translation>&amp;Mask:</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>auto</translation>
    </message>
    <message>
        <source>The symbol does not fit into a cell of %1 × %2 mm even at one dot a module: choose fewer columns or rows.</source>
        <translation>The symbol does not fit into a cell of %1 × %2 mm even at one dot a module: choose fewer columns or rows.</translation>
    </message>
    <message>
        <source>Error &amp;correction</source>
        <translation>Error &amp;correction</translation>
    </message>
    <message>
        <source>E&amp;ncoding</source>
        <translation>E&amp;ncoding</translation>
    </message>
    <message>
        <source>M&amp;icro QR</source>
        <translation>M&amp;icro QR</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>&amp;Open Picture...</source>
        <translation>&amp;Open Picture...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Print...</translation>
    </message>
    <message>
        <source>Print P&amp;review...</source>
        <translation>Print P&amp;review...</translation>
    </message>
    <message>
        <source>&amp;Restore Defaults</source>
        <translation>&amp;Restore Defaults</translation>
    </message>
    <message>
        <source>&amp;About Korvane</source>
        <translation>&amp;About Korvane</translation>
    </message>
    <message>
        <source>Paste P&amp;icture</source>
        <translation>Paste P&amp;icture</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>the text was cut to %1 characters: the text box holds no more</source>
        <translation>the text was cut to %1 characters: the text box holds no more</translation>
    </message>
    <message>
        <source>At %1 mm the symbol does not fit into a cell of %2 × %3 mm: it is printed at %4 mm.</source>
        <translation>At %1 mm the symbol does not fit into a cell of %2 × %3 mm: it is printed at %4 mm.</translation>
    </message>
    <message>
        <source>Print Smaller</source>
        <translation>Print Smaller</translation>
    </message>
    <message>
        <source>The clipboard holds no picture.</source>
        <translation>The clipboard holds no picture.</translation>
    </message>
    <message>
        <source>Sca&amp;n Screen</source>
        <translation>Sca&amp;n Screen</translation>
    </message>
    <message>
        <source>Copy &amp;as Command</source>
        <translation>Copy &amp;as Command</translation>
    </message>
    <message>
        <source>&amp;History...</source>
        <translation>&amp;History...</translation>
    </message>
    <message>
        <source>Reading the screen…</source>
        <translation>Reading the screen…</translation>
    </message>
</context>
</TS>
