import { AlertTriangle } from 'lucide-react';
import { NoticeCard } from './NoticeCard';
import { layers } from '../lib/layers';

/** The items whose four-frame thumbnail could not be drawn in the web view and got one frame instead. */
export function QuadFallbackNotice({
  titles,
  onAcknowledge,
}: {
  titles: readonly string[];
  onAcknowledge: () => void;
}) {
  return (
    <NoticeCard
      layer={layers.notice}
      widthClass="max-w-xl"
      tone="amber"
      testId="quad-fallback-notice"
      icon={<AlertTriangle size={22} />}
      title="4 分割サムネを生成できなかったファイル"
      subtitle={`単一フレームのサムネで代用しました (${titles.length} 件)`}
      buttons={
        <button
          type="button"
          className="rounded-lg bg-accent px-5 py-2 text-sm font-semibold text-white hover:bg-accent-hover"
          onClick={onAcknowledge}
        >
          了解
        </button>
      }
    >
      <div className="dialog-scroll max-h-[50vh] space-y-3 overflow-y-auto px-6 py-4 text-sm">
        <p className="leading-relaxed">
          以下のファイルは 4
          つのフレームを抽出する処理がブラウザ側のシークで完了できず、単一フレームのサムネで代用しました。
          <br />
          <strong>FFmpeg のパスを設定すると、よりロバストな方式で再生成できる可能性があります。</strong>
        </p>
        <ul className="space-y-1">
          {titles.map((title) => (
            <li key={title} title={title} className="truncate rounded bg-background px-3 py-1.5">
              {title}
            </li>
          ))}
        </ul>
      </div>
    </NoticeCard>
  );
}
