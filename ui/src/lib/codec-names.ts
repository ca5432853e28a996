// Display names of the codec ids that the core's codec probe answers.

const codecNames: ReadonlyMap<string, string> = new Map(
  Object.entries({
    h264: 'H.264',
    hevc: 'HEVC (H.265)',
    h265: 'HEVC (H.265)',
    av1: 'AV1',
    vp8: 'VP8',
    vp9: 'VP9',
    mpeg4: 'MPEG-4 ASP (DivX/Xvid)',
    msmpeg4v3: 'MS-MPEG4 v3 (DivX 3)',
    msmpeg4v2: 'MS-MPEG4 v2',
    msmpeg4v1: 'MS-MPEG4 v1',
    mpeg2video: 'MPEG-2',
    mpeg1video: 'MPEG-1',
    vc1: 'VC-1 (WMV9)',
    wmv1: 'WMV 7',
    wmv2: 'WMV 8',
    wmv3: 'WMV 9',
    flv1: 'Sorenson Spark (FLV)',
    svq3: 'Sorenson SVQ3',
    rv10: 'RealVideo 1',
    rv20: 'RealVideo 2',
    rv30: 'RealVideo 3',
    rv40: 'RealVideo 4',
    theora: 'Theora',
    mjpeg: 'Motion JPEG',
    prores: 'ProRes',
    dvvideo: 'DV',
    cinepak: 'Cinepak',
  }),
);

/** The label of a codec id; an unknown id in capitals, and nothing for no id. */
export function codecDisplayName(codec: string | null | undefined): string {
  if (!codec) return '';
  return codecNames.get(codec.toLowerCase()) ?? codec.toUpperCase();
}
