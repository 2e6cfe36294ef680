# Copies the text file In to Out with Windows' line ends: cmake -DIn=... -DOut=... -P CrlfText.cmake
file(READ ${In} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${Out} "${text}")
