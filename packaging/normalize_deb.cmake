# Run by CPack once the .deb is written: CPack gives the members of the ar archive (debian-binary,
# control.tar.gz, data.tar.gz) the modes its files had on disk, so the umask of whoever built the
# package would show in it. Every member gets mode 100644, as dpkg-deb writes them.
find_program(PERL_PROGRAM perl REQUIRED)
foreach(package ${CPACK_PACKAGE_FILES})
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    # An ar member header: name (16 bytes), time (12), owner (6), group (6), mode (8), size (10),
    # then "`\n"; the member's data follows, padded to an even length.
    execute_process(COMMAND ${PERL_PROGRAM} -e [[
        open(my $f, "+<", $ARGV[0]) or die "cannot open $ARGV[0]: $!\n";
        binmode $f;
        my $magic;
        read($f, $magic, 8) == 8 && $magic eq "!<arch>\n" or die "$ARGV[0] is no ar archive\n";
        my ($offset, $end) = (8, -s $f);
        while ($offset < $end) {
            seek($f, $offset, 0);
            my $header;
            read($f, $header, 60) == 60 or die "$ARGV[0] is cut short\n";
            substr($header, 58, 2) eq "`\n" or die "$ARGV[0] has a bad member header\n";
            my $size = substr($header, 48, 10) + 0;
            seek($f, $offset + 40, 0);
            print $f "100644  ";
            $offset += 60 + $size + $size % 2;
        }
        close $f or die "cannot write $ARGV[0]: $!\n";
    ]] ${package} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
