// The About view and the document viewer that the settings dialog opens above itself.

import { Info, ShieldCheck } from 'lucide-react';
import type { ReactNode } from 'react';
import type { CodecSupport } from '../lib/codec-support';
import appInfo from '../lib/app-info.json';
import { version } from '../../package.json';
import { CloseButton } from './controls';
import { layers } from '../lib/layers';
import { ModalFrame } from '../lib/ModalFrame';
import { LicenceText } from './LicenceText';

/** A centred column as wide as the settings dialog: fixed header, scrolling middle, fixed footer. */
function ViewerPanel(props: {
  layer: number;
  label: string;
  icon: ReactNode;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <ModalFrame
      layer={props.layer}
      onBackdropClick={props.onClose}
      role="dialog"
      aria-label={props.label}
      className="dialog-enter flex max-h-[85vh] w-full max-w-3xl flex-col overflow-hidden rounded-xl bg-surface text-text-primary shadow-2xl"
    >
      <div className="flex shrink-0 items-center gap-2 border-b border-surface-hover px-5 py-3">
        {props.icon}
        <h2 className="text-base font-semibold">{props.label}</h2>
        <CloseButton onClose={props.onClose} />
      </div>
      {props.children}
      <div className="flex shrink-0 justify-end border-t border-surface-hover px-5 py-3">
        <button
          type="button"
          onClick={props.onClose}
          className="rounded-lg bg-accent px-5 py-2 text-sm font-semibold text-white hover:bg-accent-hover"
        >
          閉じる
        </button>
      </div>
    </ModalFrame>
  );
}

function Supported({ on }: { on: boolean }) {
  return on ? <span className="text-green-500">対応 ✓</span> : <span className="text-yellow-500">未対応</span>;
}

export interface AboutDialogProps {
  licensesText: string;
  codecSupport: CodecSupport | null;
  onClose: () => void;
}

export function AboutDialog(props: AboutDialogProps) {
  const { codecSupport } = props;
  return (
    <ViewerPanel
      layer={layers.dialog}
      label="About"
      icon={<Info size={18} className="text-accent" />}
      onClose={props.onClose}
    >
      <div className="shrink-0 space-y-1 px-5 pt-4 pb-3 text-sm">
        <p className="text-lg font-bold">{appInfo.productName}</p>
        <p className="text-text-secondary">Version {version}</p>
        <p className="text-xs text-text-secondary">{appInfo.rightsNotice}</p>
        <p className="pt-1 text-xs leading-relaxed text-text-secondary">
          このアプリは下記のオープンソースソフトウェアを使用しています。各ライブラリの著作権およびライセンス条件に従って利用しています。
          配布パッケージ内の <span className="font-mono text-accent">LICENSES.txt</span> にも同じ内容が含まれています。
        </p>
      </div>
      <LicenceText text={props.licensesText} />
      <div className="dialog-scroll max-h-[28vh] shrink-0 space-y-2 overflow-y-auto px-5 py-3 text-xs leading-relaxed text-text-secondary">
        <p className="font-semibold text-text-primary">動作要件と対応形式</p>
        <div>
          <p className="font-semibold text-text-primary">■ 公式対応形式</p>
          <p>動画コンテナ: MP4 / MKV / MOV / WebM</p>
          <p>
            動画コーデック: <span className="text-green-500">H.264</span> / VP8 / VP9 (HEVC / AV1 は GStreamer
            のプラグインで対応)
          </p>
          <p>音声: MP3 / WAV / FLAC / OGG / OPUS</p>
        </div>
        {codecSupport && (
          <p
            data-testid="codec-support"
            className="inline-flex flex-wrap gap-x-2 rounded border border-surface-hover px-2 py-1"
          >
            <span>このPCの対応状況:</span>
            <span>
              HEVC <Supported on={codecSupport.hevc} />
            </span>
            <span className="opacity-50">/</span>
            <span>
              AV1 <Supported on={codecSupport.av1} />
            </span>
          </p>
        )}
        <div>
          <p className="font-semibold text-text-primary">■ 動作の仕組み</p>
          <p>
            本アプリは OS の WebKitGTK (GStreamer) を利用して再生します。
            アプリ自体はメディアデコーダーを内蔵していません。 プロプライエタリ形式<sup>※</sup>の再生可否は OS
            にインストールされた GStreamer のプラグインに依存します。gstreamer1.0-libav や gstreamer1.0-plugins-bad
            等のパッケージを別途インストールすることで 対応形式が増える場合があります。
          </p>
        </div>
        <p className="border-t border-surface-hover pt-2 text-[11px] opacity-70">
          ※ プロプライエタリ形式: H.265 (HEVC) / AAC / WMA など、 特定の企業や団体が特許を保有する形式。再生には OS 側に
          対応するコーデック (GStreamer のプラグイン) がインストールされている必要があります。
        </p>
      </div>
    </ViewerPanel>
  );
}

export function DocumentModal(props: { text: string; onClose: () => void }) {
  return (
    <ViewerPanel
      layer={layers.notice}
      label="プライバシーポリシー"
      icon={<ShieldCheck size={18} className="text-accent" />}
      onClose={props.onClose}
    >
      <div className="dialog-scroll min-h-0 flex-1 overflow-y-auto px-5 py-4">
        <pre className="document-text text-[12px] leading-relaxed break-words whitespace-pre-wrap text-text-secondary">
          {props.text}
        </pre>
      </div>
    </ViewerPanel>
  );
}
